// Asking a context to run without waiting on the browser for ever: a browser
// that wants a user gesture first leaves the request unanswered, so the
// answer is given after at most `waitMs` either way.
#pragma once
#include <functional>
#include <memory>

#include "platform/audio.hpp"
#include "platform/platform.hpp"

namespace jamboree::platform {

// Calls done(true) as soon as the context runs, or done(running now) once
// waitMs have passed; done is called exactly once.
void resumeWithin(const std::shared_ptr<AudioContext>& context, Scheduler& scheduler, double waitMs,
                  std::function<void(bool running)> done);

}  // namespace jamboree::platform
