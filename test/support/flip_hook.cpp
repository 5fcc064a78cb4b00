/*
 * Chains a test's callback behind the renderer's flip function pointer and counts the frames.
 */
#include "support/flip_hook.h"

#include "graphics/2d.h"

namespace testutil {

namespace {
// The slot holds a plain function without arguments, so the static flip finds its hook through
// this pointer.
FlipHook *Current = nullptr;
}

FlipHook::FlipHook(std::function<void(int)> on_frame) : on_frame_(std::move(on_frame))
{
    inner_ = gr_screen.gf_flip;
    gr_screen.gf_flip = &FlipHook::flip;
    Current = this;
}

FlipHook::~FlipHook()
{
    gr_screen.gf_flip = inner_;
    Current = nullptr;
}

void FlipHook::flip()
{
    FlipHook *self = Current;
    if (!self) {
        return;
    }
    if (self->inner_) {
        self->inner_();
    }
    self->frames_++;
    if (self->on_frame_) {
        self->on_frame_(self->frames_);
    }
}

}  // namespace testutil
