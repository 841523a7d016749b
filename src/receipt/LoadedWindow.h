#pragma once
// The one loaded instance of a print window: loaded, with its settings read,
// on first use; unloaded on demand or when its preview closes, so the next
// call reads the settings afresh.

#include <utility>

namespace qv {

template <class W>
class LoadedWindow {
public:
    static W &instance()
    {
        W *&w = slot();
        if (!w) {
            w = new W();
            w->Form_Load();
        }
        return *w;
    }
    static bool isLoaded() { return slot() != nullptr; }
    static bool isLoaded(const W *w) { return w && slot() == w; }
    static void unload()
    {
        if (W *w = std::exchange(slot(), nullptr))
            w->deleteLater();
    }

private:
    static W *&slot()
    {
        static W *loaded = nullptr;
        return loaded;
    }
};

} // namespace qv
