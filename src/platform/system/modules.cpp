/*
 * Keeps one process-wide table of modules, which are either shared objects opened through the
 * loader or tables of procedures that the program registers itself. Names are first turned into a
 * library file name by Locate, and that file name ties a module to its entry in the table and to
 * its resources. Callers hold serial numbers as module handles, which are looked up again on each
 * call, while a resource handle is the address of the resource. Loaded resources are copies in
 * global blocks, so they live apart from the module.
 */
#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/system/plain_files.h"

namespace crv::platform {
namespace {

// A unique_ptr skips its deleter when it is null, so a registered table, which has no object,
// never reaches dlclose.
struct CloseSharedObject {
  void operator()(void* object) const { dlclose(object); }
};

// Either a shared object or a table that the program registered.
struct Module {
  HMODULE handle = nullptr;
  std::string fileName;
  std::unique_ptr<void, CloseSharedObject> object;
  std::map<std::string, FARPROC, std::less<>> entries;
  // Counts LoadLibrary calls for a shared object; a registered table is not removed when its users
  // leave.
  size_t users = 0;
};

// A type or id as a module names it: a number below 65536, or a text.
struct ResourceName {
  uint16_t number = 0;
  std::string text;  // Empty for a number.

  static ResourceName Of(const char* name) {
    const auto value = reinterpret_cast<uintptr_t>(name);  // NOLINT
    // Ids travel in the pointer itself, so a value up to 65535 must not be read as an address.
    if (value <= 0xFFFF) return {.number = static_cast<uint16_t>(value)};
    ResourceName named;
    // Text is stored in upper case, so "icon" and "ICON" compare equal; the copy also frees the
    // caller's string from having to outlive the call.
    for (const char* c = name; *c; ++c)
      named.text.push_back(static_cast<char>(*c >= 'a' && *c <= 'z' ? *c & ~0x20 : *c));
    return named;
  }
  bool operator==(const ResourceName&) const = default;
};

struct Resource {
  ResourceName type;
  ResourceName id;
  std::vector<uint8_t> bytes;
};

struct ModuleTable {
  std::vector<Module> modules;
  uintptr_t lastSerial = 0;
  // By the module's file name: a module registers them while it is being loaded, before it is
  // listed. Each resource keeps its address, which is its handle.
  std::map<std::string, std::vector<std::unique_ptr<Resource>>, std::less<>> resources;
};

std::vector<Module>& Modules() { return Immortal<ModuleTable>().modules; }

// The returned reference, like any Module pointer from Find, holds only until the vector next
// grows or loses an element.
Module& Add(Module module) {
  // A number that is never given out again, not an address.
  module.handle = reinterpret_cast<HMODULE>(++Immortal<ModuleTable>().lastSerial);  // NOLINT
  return Modules().emplace_back(std::move(module));
}

template <class Test>
Module* Find(Test test) {
  const auto found = std::find_if(Modules().begin(), Modules().end(), test);
  return found == Modules().end() ? nullptr : &*found;
}

Module* FindByHandle(HMODULE handle) {
  return Find([&](const Module& module) { return module.handle == handle; });
}

struct Location {
  std::string directory;  // Empty, or absolute and ending in a slash.
  std::string fileName;
};

std::optional<Location> Locate(const char* moduleName) {
  if (!moduleName) return std::nullopt;
  std::string path = moduleName;
  std::replace(path.begin(), path.end(), '\\', '/');
  // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole path is the name.
  const size_t nameStart = path.rfind('/') + 1;
  // A folder must be absolute: "sub\draw.dll" is refused, while "\opt\Draw.DLL" gives the folder
  // "/opt/" and the file "libdraw.so".
  if (nameStart > 0 && path[0] != '/') return std::nullopt;
  std::string name = path.substr(nameStart);
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
  // Comes after the lower-casing, so that ".DLL" is removed too.
  if (name.ends_with(".dll")) name.erase(name.rfind('.'));
  return Location{path.substr(0, nameStart), "lib" + name + ".so"};
}

Module* Open(const char* name, int mode) {
  const auto location = Locate(name);
  if (!location) return nullptr;
  // The folder plays no part here: a module already listed under this file name is returned
  // whichever folder is asked for.
  if (Module* known = Find([&](const Module& m) { return m.fileName == location->fileName; }))
    return known;
  Module module{.fileName = location->fileName};
  // A module in a named folder must be a plain file there: the loader would wait on a pipe.
  const std::string path = location->directory + location->fileName;
  if (!location->directory.empty() && !IsPlainFile(path.c_str())) return nullptr;
  // A name without a folder holds no slash, so the loader looks for it along its own search path.
  // With RTLD_NOLOAD it succeeds only if the object is already in the process.
  module.object.reset(dlopen(path.c_str(), mode));
  if (!module.object) return nullptr;
  // Whoever asks for a module that others loaded keeps its entry points without a reference.
  module.users = mode & RTLD_NOLOAD ? 1 : 0;
  // After GetModuleHandle lists a module its count is 1; a LoadLibrary makes it 2 and the matching
  // FreeLibrary 1 again, so the handle stays valid. A module first listed by LoadLibrary goes from
  // 0 to 1 and is dropped at 0.
  return &Add(std::move(module));
}

const Resource* FindIn(const Module& module, const char* id, const char* type) {
  const auto& all = Immortal<ModuleTable>().resources;
  const auto carried = all.find(module.fileName);
  if (carried == all.end() || !id || !type) return nullptr;
  const ResourceName wantedId = ResourceName::Of(id);
  const ResourceName wantedType = ResourceName::Of(type);
  for (const auto& resource : carried->second)
    if (resource->id == wantedId && resource->type == wantedType) return resource.get();
  return nullptr;
}

}  // namespace
}  // namespace crv::platform

using namespace crv::platform;

HMODULE LoadLibrary(const char* name) {
  return OrFailure([&]() -> HMODULE {
    Module* module = Open(name, RTLD_NOW | RTLD_LOCAL);
    if (!module) return nullptr;
    ++module->users;
    return module->handle;
  });
}

// Erasing the element destroys its object pointer, which gives the loader's reference back through
// dlclose. Unknown handles and registered tables are left alone.
void FreeLibrary(HMODULE handle) {
  OrFailure([&] {
    Module* module = FindByHandle(handle);
    if (module && module->object && --module->users == 0)
      Modules().erase(Modules().begin() + (module - Modules().data()));
  });
}

HMODULE GetModuleHandle(const char* name) {
  return OrFailure([&] {
    const Module* module = Open(name, RTLD_NOW | RTLD_NOLOAD);
    return module ? module->handle : nullptr;
  });
}

FARPROC GetProcAddress(HMODULE handle, const char* name) {
  return OrFailure([&]() -> FARPROC {
    const Module* module = FindByHandle(handle);
    if (!module || !name) return nullptr;
    if (module->object) return reinterpret_cast<FARPROC>(dlsym(module->object.get(), name));
    const auto entry = module->entries.find(name);
    return entry == module->entries.end() ? nullptr : entry->second;
  });
}

// Registering a name again replaces its table and gives it a new handle, so the old handle no
// longer finds anything. A count of 0 just removes the table. When a name occurs twice in
// `entries`, the later procedure wins.
bool RegisterModule(const char* name, const ModuleEntry* entries, size_t count) {
  return OrFailure([&] {
    const auto location = Locate(name);
    if (!location) return false;
    Module module{.fileName = location->fileName};
    for (size_t i = 0; i < count; ++i) module.entries[entries[i].name] = entries[i].procedure;
    // Shared objects of the same file name are kept, as they belong to the loader's side of the
    // table.
    std::erase_if(Modules(),
                  [&](const Module& m) { return !m.object && m.fileName == module.fileName; });
    if (count > 0) Add(std::move(module));
    return true;
  });
}

HRSRC FindResource(HMODULE handle, const char* id, const char* type) {
  return OrFailure([&]() -> HRSRC {
    const Module* module = FindByHandle(handle);
    if (!module) return nullptr;
    // NOLINTNEXTLINE: the handle is the resource's address, handed back only to these calls.
    return reinterpret_cast<HRSRC>(const_cast<Resource*>(FindIn(*module, id, type)));
  });
}

size_t SizeofResource(HMODULE /*module*/, HRSRC resource) {
  return resource ? reinterpret_cast<const Resource*>(resource)->bytes.size() : 0;  // NOLINT
}

// The caller owns the returned block and gives it back with FreeResource. An empty resource yields
// 0, because GlobalLock returns null for an empty block.
HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
  if (!resource) return 0;
  const auto& bytes = reinterpret_cast<const Resource*>(resource)->bytes;  // NOLINT
  const HGLOBAL block = GlobalAlloc(bytes.size());
  void* copy = GlobalLock(block);
  if (!copy) {
    GlobalFree(block);
    return 0;
  }
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(copy));
  // The block goes out unlocked; the caller locks it through LockResource.
  GlobalUnlock(block);
  return block;
}

void* LockResource(HGLOBAL loaded) { return GlobalLock(loaded); }

bool FreeResource(HGLOBAL loaded) { return GlobalFree(loaded); }

// Copies the bytes, so the caller's arrays need not outlive the call. A module's new list replaces
// its old one whole, which ends the life of every HRSRC found in the old one.
bool RegisterModuleResources(const char* name, const ResourceEntry* entries, size_t count) {
  return OrFailure([&] {
    const auto location = Locate(name);
    if (!location || (count > 0 && !entries)) return false;
    std::vector<std::unique_ptr<Resource>> carried;
    for (size_t i = 0; i < count; ++i) {
      const ResourceEntry& entry = entries[i];
      if (!entry.type || !entry.id || (entry.size > 0 && !entry.bytes)) return false;
      const auto* bytes = static_cast<const uint8_t*>(entry.bytes);
      carried.push_back(std::make_unique<Resource>(Resource{
          .type = ResourceName::Of(entry.type),
          .id = ResourceName::Of(entry.id),
          .bytes = {bytes, bytes + entry.size},
      }));
    }
    // Reached only when every entry was accepted; a bad one returns earlier and leaves the former
    // list in place.
    Immortal<ModuleTable>().resources[location->fileName] = std::move(carried);
    return true;
  });
}
