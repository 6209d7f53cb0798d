// The table of the objects behind one kind of handle (icons, GDI objects,
// registry keys...). A handle is valid while its object is in the table.
// The table owns the objects: those still in it when the program ends are
// deleted with it, as the system frees what a process leaves behind.
#pragma once

#include <unordered_set>

namespace platform {

template <class T>
class HandleTable : public std::unordered_set<T*> {
public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    ~HandleTable()
    {
        for (T* object : *this)
            delete object;
    }
};

}  // namespace platform
