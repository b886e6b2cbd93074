#pragma once

#include <chrono>
#include <optional>

namespace velanto {

// When to ask a device again what a setting it did not confirm has done. A
// refused or unanswered setting may still have been carried out, so its value
// is read back from the device; while the device stays silent it is asked a
// few more times, further and further apart, and then left alone (the failure
// was reported): 0.5 s, 1 s, 2 s, 4 s and 8 s after the reads that went
// unanswered.
struct ReadBack {
    static constexpr int kReads = 5;
    static constexpr std::chrono::milliseconds kFirstPause{500};

    // The pause before the next read after `unanswered` reads went without an
    // answer; nothing once the device has been asked enough.
    static constexpr std::optional<std::chrono::milliseconds> pauseAfter(int unanswered)
    {
        if (unanswered < 0 || unanswered >= kReads)
            return std::nullopt;
        return kFirstPause * (1 << unanswered);
    }
};

} // namespace velanto
