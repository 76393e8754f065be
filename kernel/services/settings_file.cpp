#include "kernel/services/settings_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/input/history_ring.h"
#include "kernel/input/key_hooks.h"
#include "kernel/input/key_input.h"
#include "kernel/services/file_services.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/services/subsystem_hooks.h"

namespace melotax {

std::uint16_t MemoUnavailable = 0;

namespace {

constexpr char kTemporaryName[] = "VKDVR4300X.DA$";
constexpr std::size_t kRingWords = 6;
constexpr std::size_t kFirstPart = 706;   // the ring words and ring bytes 0-699
constexpr std::size_t kSecondPart = 700;  // ring bytes 700-1399
constexpr std::int32_t kMinimumSize = 1400;

std::uint16_t Word(const char* bytes) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) | static_cast<std::uint8_t>(bytes[1]) << 8);
}

void PutWord(char* bytes, std::uint16_t value) {
  bytes[0] = static_cast<char>(value & 0xFF);
  bytes[1] = static_cast<char>(value >> 8);
}

void EnsureMemoFile() {
  FileHandle memo = OpenExistingFile(kMemoFileName, OpenRead);
  if (memo == NoFile) memo = CreateNewFile(kMemoFileName);
  if (memo == NoFile) {
    MemoUnavailable = 1;
    return;
  }
  CloseFileHandle(memo);
}

// What a file holds once it has been read and checked.
struct SettingsContent {
  HistoryRingRecord ring;
  std::vector<std::string> texts;  // ten key strings, then the #define texts
};

// Reads and checks the whole file; false when it is damaged, with the texts
// read before the damage in content.
bool ReadSettings(FileHandle file, SettingsContent& content) {
  if (ReadFileBytes(file, FileBuffer, kFirstPart) != static_cast<std::int32_t>(kFirstPart)) return false;
  content.ring.head = Word(FileBuffer);
  content.ring.tail = Word(FileBuffer + 2);
  content.ring.nonEmpty = Word(FileBuffer + 4);
  std::memcpy(content.ring.bytes.data(), FileBuffer + kRingWords, kFirstPart - kRingWords);
  if (ReadFileBytes(file, FileBuffer, kSecondPart) != static_cast<std::int32_t>(kSecondPart)) return false;
  std::memcpy(content.ring.bytes.data() + (kFirstPart - kRingWords), FileBuffer, kSecondPart);
  const std::int32_t block = ReadFileBytes(file, FileBuffer, kFileBufferSize);
  if (block <= 0) return false;
  const auto size = static_cast<std::size_t>(block);
  std::size_t at = 0;
  for (std::size_t slot = 0; slot < kFunctionKeyCount + kDefineSlots; ++slot) {
    if (at >= size) return false;
    const void* nul = std::memchr(FileBuffer + at, '\0', size - at);
    if (nul == nullptr) return false;
    const auto length = static_cast<std::size_t>(static_cast<const char*>(nul) - (FileBuffer + at));
    content.texts.emplace_back(FileBuffer + at, length);
    at += length + 1;
  }
  return true;
}

// A damaged file leaves no history and no key strings; the #define slots it
// filled before the damage take their texts, the others keep theirs.
void ForgetDamagedSettings(const std::vector<std::string>& textsRead) {
  ClearHistory();
  for (std::string& text : FunctionKeyStrings) text.clear();
  if (textsRead.size() <= kFunctionKeyCount) return;
  std::vector<std::string> defines(textsRead.begin() + kFunctionKeyCount, textsRead.end());
  const std::vector<std::string> kept = KeyHooks.DefineTexts();
  for (std::size_t slot = defines.size(); slot < kept.size(); ++slot) defines.push_back(kept[slot]);
  KeyHooks.RestoreDefineTexts(defines);
}

// The string block: key strings, then #define texts up to the first empty
// one, then a NUL per remaining slot; cut so it always fits the buffer.
std::size_t BuildStringBlock() {
  std::vector<std::string> texts(FunctionKeyStrings.begin(), FunctionKeyStrings.end());
  std::vector<std::string> defines = KeyHooks.DefineTexts();
  bool ended = false;
  for (std::size_t slot = 0; slot < kDefineSlots; ++slot) {
    if (slot >= defines.size() || defines[slot].empty()) ended = true;
    texts.push_back(ended ? std::string() : defines[slot]);
  }
  // Room for every NUL first; texts take what is left, in slot order.
  std::size_t room = kFileBufferSize - texts.size();
  std::size_t at = 0;
  for (const std::string& text : texts) {
    const std::size_t n = std::min(text.size(), room);
    room -= n;
    const std::size_t copied = CopyTextCut(FileBuffer + at, n + 1, text.c_str());
    at += copied + 1;
  }
  return at;
}

}  // namespace

int IsMemoReadOnly() { return MemoUnavailable; }

void LoadDatFile() {
  EnsureMemoFile();
  const FileHandle file = OpenExistingFile(kSettingsFileName, OpenRead);
  if (file == NoFile) return;
  const std::int32_t size = SeekFile(file, 0, SeekFromEnd);
  if (size < kMinimumSize) {
    CloseFileHandle(file);
    DeleteFileByName(kSettingsFileName);
    return;
  }
  SeekFile(file, 0, SeekFromStart);
  Hooks.CloseSourceFile();
  SettingsContent content;
  const bool read = ReadSettings(file, content);
  CloseFileHandle(file);
  if (!read || !RestoreHistoryRing(content.ring)) {
    ForgetDamagedSettings(content.texts);
    return;
  }
  for (std::size_t i = 0; i < kFunctionKeyCount; ++i) FunctionKeyStrings[i] = content.texts[i];
  KeyHooks.RestoreDefineTexts(std::vector<std::string>(content.texts.begin() + kFunctionKeyCount, content.texts.end()));
}

void SaveDatFile() {
  Hooks.CloseSourceFile();
  const FileHandle file = CreateNewFile(kTemporaryName);
  if (file == NoFile) return;
  PutWord(FileBuffer, HistoryRing.head);
  PutWord(FileBuffer + 2, HistoryRing.tail);
  PutWord(FileBuffer + 4, HistoryRing.nonEmpty);
  std::memcpy(FileBuffer + kRingWords, HistoryRing.bytes.data(), kFirstPart - kRingWords);
  bool ok = WriteFileBytes(file, FileBuffer, kFirstPart) >= 0;
  ok = ok && WriteFileBytes(file, HistoryRing.bytes.data() + (kFirstPart - kRingWords), kSecondPart) >= 0;
  const std::size_t block = BuildStringBlock();
  ok = ok && WriteFileBytes(file, FileBuffer, static_cast<std::uint16_t>(block)) >= 0;
  CloseFileHandle(file);
  // Only a complete file replaces the previous one.
  if (!ok || RenameFile(kTemporaryName, kSettingsFileName) != 0) DeleteFileByName(kTemporaryName);
}

}  // namespace melotax
