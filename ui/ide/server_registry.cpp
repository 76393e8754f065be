#include "ui/ide/server_registry.h"

#include <algorithm>
#include <iterator>

namespace melotax::ui {

namespace {

constexpr int kEveryServer = -1;
constexpr wchar_t kBlockName[] = L"I_am_Server";
constexpr DWORD kBlockBytes = 8192;
constexpr int kEntries = 10;
// Other programs' windows may hang: a message to one is given up after this.
constexpr UINT kSendTimeoutMs = 1000;

// The block's layout; other programs write it too, so nothing in it is trusted.
struct ServerBlock {
  std::uint32_t count;
  std::uint16_t ids[kEntries];
  std::uint32_t windows[kEntries];  // window handles keep their meaning in 32 bits
};
static_assert(sizeof(ServerBlock) == 64);

HANDLE Mapping = nullptr;
ServerBlock* Block = nullptr;

std::uint32_t WindowWord(HWND window) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)); }
HWND WindowOf(std::uint32_t word) {
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(word)));
}

// Opens or creates the block; a new one starts cleared. False when it cannot be had.
bool OpenBlock() {
  if (Block) return true;
  Mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlockBytes, kBlockName);
  if (!Mapping) return false;
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  Block = static_cast<ServerBlock*>(MapViewOfFile(Mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ServerBlock)));
  if (!Block) {
    CloseHandle(Mapping);
    Mapping = nullptr;
    return false;
  }
  if (created) *Block = ServerBlock{};
  return true;
}

void CloseBlock() {
  if (Block) UnmapViewOfFile(Block);
  if (Mapping) CloseHandle(Mapping);
  Block = nullptr;
  Mapping = nullptr;
}

int EntryOf(HWND window, std::uint16_t id) {
  for (int i = 0; i < kEntries; ++i)
    if (Block->ids[i] == id && Block->windows[i] == WindowWord(window)) return i;
  return -1;
}

// Sends the message to every window registered with the id (kEveryServer:
// every registered window).
void BroadcastServerMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  for (int i = 0; i < kEntries; ++i) {
    const std::uint16_t entryId = Block->ids[i];
    if (entryId == 0 || (id != kEveryServer && entryId != id)) continue;
    HWND window = WindowOf(Block->windows[i]);
    DWORD_PTR answer = 0;
    if (IsWindow(window))
      SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer);
  }
}

}  // namespace

int RegisterServerWindow(HWND window, std::uint16_t id) {
  // A refusal closes only what this call opened: an earlier registration
  // keeps the block.
  const bool opened = Block == nullptr;
  if (!OpenBlock()) return 0;
  const auto refuse = [opened] {
    if (opened) CloseBlock();
    return 0;
  };
  if (Block->count >= kEntries) return refuse();
  if (EntryOf(window, id) >= 0) return 0;
  const auto unused = std::find(std::begin(Block->ids), std::end(Block->ids), std::uint16_t{0});
  if (unused == std::end(Block->ids)) return refuse();
  const auto i = unused - std::begin(Block->ids);
  Block->ids[i] = id;
  Block->windows[i] = WindowWord(window);
  ++Block->count;
  BroadcastServerMessage(kEveryServer, kServerJoinedMessage, id, 0);
  return 1;
}

void UnregisterServerWindow(HWND window, std::uint16_t id) {
  if (!OpenBlock()) return;
  if (const int i = EntryOf(window, id); i >= 0) {
    Block->ids[i] = 0;
    Block->windows[i] = 0;
    if (Block->count > 0) --Block->count;
    BroadcastServerMessage(kEveryServer, kServerLeftMessage, id, 0);
  }
  CloseBlock();
}

}  // namespace melotax::ui
