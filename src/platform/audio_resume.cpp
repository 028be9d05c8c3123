/*
 * Races the context's answer to a resume request against a timer. Both paths end in one shared
 * closure that gives up its callback on first use, so the later one does nothing.
 */
#include "platform/audio_resume.hpp"

namespace jamboree::platform {

void resumeWithin(const std::shared_ptr<AudioContext>& context, Scheduler& scheduler, double waitMs,
                  std::function<void(bool)> done) {
  struct Pending {
    std::function<void(bool)> done;
    TaskId timer = 0;
  };
  auto pending = std::make_shared<Pending>();
  pending->done = std::move(done);
  auto answer = [pending, &scheduler](bool running) {
    if (!pending->done) return;
    // Emptied before the call, so a nested answer finds nothing to run.
    auto fn = std::move(pending->done);
    pending->done = nullptr;
    if (pending->timer) scheduler.clearTimeout(pending->timer);
    fn(running);
  };
  if (!context || context->state() == AudioState::closed) {
    answer(false);
    return;
  }
  std::weak_ptr<AudioContext> weak = context;
  pending->timer = scheduler.setTimeout(waitMs, [answer, weak, pending] {
    // This timer has fired; zero stops answer from clearing it.
    pending->timer = 0;
    auto ctx = weak.lock();
    answer(ctx && ctx->state() == AudioState::running);
  });
  context->resume([answer](bool running) { answer(running); });
}

}  // namespace jamboree::platform
