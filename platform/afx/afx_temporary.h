// The temporary objects that FromHandle makes for handles without a
// permanent object (windows, menus, GDI objects, device contexts), by handle.
//
// They follow the platform's lifetime rule for objects that outlive the
// message that ends them (platform::user::releaseWhenIdle): a handler may keep
// using a wrapper it got until it returns, so the map is swept only once no
// message is being handled. The sweep deletes the wrappers whose handles are
// stale; a kind whose wrappers are only good for the message that made them
// (GDI objects, device contexts) calls every handle stale. The map owns its
// wrappers: those still here when the program ends are deleted with it.
// Before a wrapper is deleted its handle is cleared, so deleting one never
// destroys the system object it wrapped.
#pragma once

#include "afxwin.h"
#include "user_hooks.h"

#include <map>
#include <memory>

namespace afx {

template <class Handle, class Object>
class TemporaryMap {
public:
    // Clears the wrapper's handle members.
    using Release = void (*)(Object*);
    // TRUE when the wrapper of this handle is to go at the next sweep.
    using Stale = bool (*)(Handle);

    TemporaryMap(Release release, Stale stale) : release_(release), stale_(stale) {}
    TemporaryMap(const TemporaryMap&) = delete;
    TemporaryMap& operator=(const TemporaryMap&) = delete;
    ~TemporaryMap()
    {
        for (auto& entry : map_)
            release_(entry.second.get());
    }

    Object* find(Handle h) const
    {
        auto it = map_.find(h);
        return it == map_.end() ? nullptr : it->second.get();
    }

    // Takes the wrapper of a handle that has none here yet; the next sweep is
    // queued.
    Object* add(Handle h, std::unique_ptr<Object> wrapper)
    {
        Object* p = wrapper.get();
        auto& slot = map_[h];
        if (slot)
            release_(slot.get());
        slot = std::move(wrapper);
        scheduleSweep();
        return p;
    }

    // The wrapper of a handle: the one it has here, else a new one, to which
    // adopt(wrapper, handle) gives the handle.
    template <class Adopt>
    Object* findOrAdd(Handle h, Adopt adopt)
    {
        if (Object* p = find(h))
            return p;
        auto wrapper = std::make_unique<Object>();
        adopt(*wrapper, h);
        return add(h, std::move(wrapper));
    }

    // Deletes the wrapper of a handle now (its handle was reused for an object
    // that needs another kind of wrapper).
    void remove(Handle h)
    {
        auto it = map_.find(h);
        if (it == map_.end())
            return;
        release_(it->second.get());
        map_.erase(it);
    }

    // TRUE when the object is the temporary wrapper of its handle.
    bool holds(Handle h, const Object* p) const { return p && find(h) == p; }

    // Deletes the wrappers of stale handles; run by the queued release, and
    // by tests.
    void sweep()
    {
        swept_ = false;
        for (auto it = map_.begin(); it != map_.end();) {
            if (stale_(it->first)) {
                release_(it->second.get());
                it = map_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    void scheduleSweep()
    {
        if (swept_)
            return;
        swept_ = true;
        // A map that is gone by then (one of a test's) is not swept.
        std::weak_ptr<TemporaryMap*> self = self_;
        platform::user::releaseWhenIdle([self] {
            auto map = self.lock();
            if (!map)
                return;
            // The framework's own count of messages, for a window procedure
            // that was called directly rather than through the system. At
            // the end no handler returns any more: the map's destructor
            // deletes what is left.
            if (AfxGetCurrentMessage()) {
                (*map)->swept_ = false;
                if (!platform::user::releasingAtEnd())
                    (*map)->scheduleSweep();
                return;
            }
            (*map)->sweep();
        });
    }

    std::map<Handle, std::unique_ptr<Object>> map_;
    Release release_;
    Stale stale_;
    bool swept_ = false;  // a sweep is queued
    std::shared_ptr<TemporaryMap*> self_ = std::make_shared<TemporaryMap*>(this);
};

}  // namespace afx
