/*
 * Prepares what the host needs before its window opens, and the thread to do it on. The file table
 * is opened first; then a new launch key makes the bridge, whose script hash goes into the serving
 * settings.
 */
#include "host_context.hpp"

#include <pthread.h>

#include <exception>

namespace jamboree::host {

std::optional<HostContext> buildContext(std::string_view tableBlob, std::string* error) {
  auto table = FileTable::open(tableBlob, error);
  if (!table) return std::nullopt;
  // Turns exceptions into a reason, since one escaping the context thread would end the process.
  try {
    Bridge bridge = makeBridge(makeLaunchKey());
    ServeSettings serving;
    serving.scriptHashes = {bridge.scriptHash};
    serving.ipcOrigin = kIpcOrigin;
    serving.makeNonce = makeStyleNonce;
    return HostContext{*table, std::move(bridge), std::move(serving)};
  } catch (const std::exception& failure) {
    if (error) *error = failure.what();
    return std::nullopt;
  }
}

namespace {
void* runWork(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}
}  // namespace

bool runOnContextThread(const std::function<void()>& work, const std::function<void()>& whileWaiting) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  const bool made = pthread_attr_setstacksize(&attributes, kContextStackBytes) == 0 &&
                    pthread_create(&thread, &attributes, runWork, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  if (!made) return false;
  // Must return by itself, as the join comes after it.
  if (whileWaiting) whileWaiting();
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace jamboree::host
