// The host's context: built on a thread with an 8 MiB stack, refused for a
// damaged table, and carrying a fresh key and its bridge's hash each time.
#include "host_context.hpp"
#include "table_packer.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

using namespace jamboree::host;

TEST(HostContext, WorkRunsOnAThreadWithAnEightMegabyteStack) {
  std::size_t stack = 0;
  bool otherThread = false;
  const pthread_t caller = pthread_self();
  ASSERT_TRUE(runOnContextThread([&] {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    otherThread = !pthread_equal(caller, pthread_self());
  }));
  EXPECT_TRUE(otherThread);
  EXPECT_GE(stack, kContextStackBytes);
}

TEST(HostContext, BuildsFromAGoodTableAndRefusesADamagedOne) {
  const std::string blob = packFileTable({{"/index.html", "<!doctype html>"}});
  std::string error;
  auto first = buildContext(blob, &error);
  auto second = buildContext(blob, &error);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->bridge.key, second->bridge.key);
  EXPECT_EQ(first->serving.scriptHashes, std::vector<std::string>{first->bridge.scriptHash});
  EXPECT_EQ(first->serving.ipcOrigin, kIpcOrigin);

  EXPECT_FALSE(buildContext(blob.substr(0, 20), &error));
  EXPECT_EQ(error, "file table: index is cut short");
}
