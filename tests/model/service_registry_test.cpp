/*
 * Checks the table of services that belongs to the current task, and the table that numbers
 * property names. The caller keeps the holder that owns a registry, while the free functions reach
 * the same registry through the task. A test that creates one must therefore destroy it, because
 * the second test starts by asserting that the task has none. The name table is also tested by
 * itself, without a registry.
 */
#include "model/service_registry.h"

#include <gtest/gtest.h>

#include "support/model/scoped_registry.h"

namespace crv {
namespace {

uint16_t Answer() { return 42; }
uint16_t Other() { return 7; }

void RegisterBuiltIns(CServiceRegistry& registry) {
  // Entries share one pointer type, so a lookup has to name the real signature, uint16_t() here,
  // before the result may be called.
  CServiceRegistry::SetEntry(registry, SVC_STREAM_POLL, reinterpret_cast<ServiceFunction>(&Other));
}

TEST(ServiceRegistry, LooksUpWhatTheTaskRegistered) {
  CServiceRegistry::Holder holder;
  CServiceRegistry::CreateForCurrentTask(holder, &RegisterBuiltIns);
  ASSERT_EQ(CServiceRegistry::ForCurrentTask(), holder.get());
  EXPECT_EQ(LookupService<uint16_t()>(SVC_STREAM_POLL)(), 7) << "the built-ins ran";

  RegisterService(SVC_STREAM_POLL, &Answer);
  EXPECT_EQ(LookupService<uint16_t()>(SVC_STREAM_POLL)(), 42);
  EXPECT_EQ(LookupService(SectionFactoryId(10)), nullptr);
  EXPECT_EQ(SectionFactoryId(10), SVC_SHEETS_SECTION);
  RegisterService(SVC_STREAM_POLL, nullptr);
  EXPECT_EQ(LookupService(SVC_STREAM_POLL), nullptr) << "null looks absent";

  auto* context = reinterpret_cast<CRenderContext*>(&holder);
  SetTaskRenderContext(context);
  EXPECT_EQ(GetTaskRenderContext(), context);
  EXPECT_NE(CServiceRegistry::FindOrAddPropertyName("Name", true), 0u);

  CServiceRegistry::DestroyForTask(holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(CServiceRegistry::ForCurrentTask(), nullptr) << "the cache went with it";
}

TEST(ServiceRegistry, ATaskWithoutARegistryFindsNothingAndStoresNothing) {
  ASSERT_EQ(CServiceRegistry::ForCurrentTask(), nullptr);
  RegisterService(SVC_STREAM_POLL, &Answer);
  SetTaskRenderContext(reinterpret_cast<CRenderContext*>(1));
  EXPECT_EQ(CServiceRegistry::FindOrAddPropertyName("Name", true), 0u);
  // The registry appears only after the attempts to store, so the null answers below show that
  // nothing was kept for it.
  const ScopedRegistry registry;
  EXPECT_EQ(LookupService(SVC_STREAM_POLL), nullptr);
  EXPECT_EQ(GetTaskRenderContext(), nullptr);
}

TEST(PropertyNames, NamesGetIdsAboveTheNumbersAndKeepTheirOrder) {
  CPropertyNameTable names;
  // A lookup that may not add answers 0 and uses up no id: "b" still gets kFirstNameId on the next
  // line.
  EXPECT_EQ(names.FindOrAdd("b", false), 0u);
  EXPECT_EQ(names.FindOrAdd("b", true), kFirstNameId);
  EXPECT_EQ(names.FindOrAdd("a", true), kFirstNameId + 1);
  EXPECT_EQ(names.FindOrAdd("b", true), kFirstNameId);
  // 9 is set before 3 so that the walk below proves order by key, not by insertion. Names follow
  // by id, "b" before "a".
  EXPECT_EQ(names.SetNumberedName(9, "nine"), 9);
  names.SetNumberedName(3, "three");
  EXPECT_EQ(names.Find(kFirstNameId + 1), "a");
  EXPECT_EQ(names.Find(3), "three");
  EXPECT_EQ(names.Find(4), std::nullopt);
  EXPECT_EQ(names.Find(kFirstNameId + 2), std::nullopt);

  std::vector<PropertyKey> keys;
  CPropertyNameTable::Position position;
  for (auto entry = names.First(position); entry; entry = names.Next(position))
    keys.push_back(entry->key);
  EXPECT_EQ(keys, (std::vector<PropertyKey>{3, 9, kFirstNameId, kFirstNameId + 1}));
  EXPECT_EQ(CPropertyNameTable().First(position), std::nullopt);
}

}  // namespace
}  // namespace crv
