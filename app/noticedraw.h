#pragma once
#include <QtGlobal>

namespace app {

// Draws the notice bar's notice numbers 0 to 13: a 32-bit linear congruential
// generator whose state starts at 0 and is never seeded, so every run shows
// the notices in the same order (0, 0, 12, 2, 3, 9, …).
class NoticeDraw {
public:
    static constexpr quint32 kNotices = 14;

    int next()
    {
        state_ = state_ * 134775813u + 1u;
        return int((quint64(state_) * kNotices) >> 32);
    }

private:
    quint32 state_ = 0;
};

} // namespace app
