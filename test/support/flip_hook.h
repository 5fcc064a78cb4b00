// A per-frame hook for code that runs its own frame loop (the modal popup):
// wraps the renderer's flip slot so that a test hears about every frame the
// loop finishes, after the frame's flip. Scripted input for the next frame is
// queued from here, and a frame cap lets a test end a loop that would not end
// by itself.
#ifndef TEST_SUPPORT_FLIP_HOOK_H
#define TEST_SUPPORT_FLIP_HOOK_H

#include <functional>

namespace testutil {

// Installs itself on construction (the current flip slot keeps running
// first) and puts the slot back on destruction. One at a time.
class FlipHook {
public:
    // on_frame gets the number of the frame just flipped, from 1.
    explicit FlipHook(std::function<void(int)> on_frame);
    ~FlipHook();
    FlipHook(const FlipHook &) = delete;
    FlipHook &operator=(const FlipHook &) = delete;

    int frames() const { return frames_; }

private:
    static void flip();

    std::function<void(int)> on_frame_;
    void (*inner_)() = nullptr;
    int frames_ = 0;
};

}  // namespace testutil

#endif
