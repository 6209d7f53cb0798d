// The temporary objects that FromHandle makes for handles without a
// permanent object, by handle. The map owns them: the cleanup after each
// message deletes those whose handles died, and those still here when the
// program ends are deleted with the map. Their handle member is cleared
// first, so deleting one never destroys the system object it wrapped.
#pragma once

#include <map>

namespace afx {

template <class Handle, class Object, Handle Object::*handleMember>
class TemporaryMap : public std::map<Handle, Object*> {
public:
    TemporaryMap() = default;
    TemporaryMap(const TemporaryMap&) = delete;
    TemporaryMap& operator=(const TemporaryMap&) = delete;
    ~TemporaryMap()
    {
        for (auto& entry : *this) {
            entry.second->*handleMember = nullptr;
            delete entry.second;
        }
    }
};

}  // namespace afx
