/*
 * Finds the base-table file, checks its 256-byte header against its length and copies its pages
 * into the type table and string pool. Every check comes before the first page is loaded, so a
 * rejected file leaves both tables untouched.
 */
#include "symbols/readers/base_tables.h"

#include "symbols/database/text_util.h"
#include "symbols/readers/object_file.h"

namespace melotax {

namespace {
constexpr size_t kHeaderBytes = 256;
constexpr size_t kPageBytes = 32768;
constexpr size_t kLeadingPoolPages = 2;  // the pool pages of the running program, not in the file

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16; }
}  // namespace

// An empty setting keeps the directory part of programName; otherwise a backslash is added unless
// the setting already ends in a separator or colon.
std::string BaseTablePath(const std::string& directorySetting, const std::string& programName) {
  std::string directory = directorySetting;
  if (directory.empty()) {
    directory = programName.substr(0, programName.size() - PathTail(programName).size());
  } else if (char last = directory.back(); last != '/' && last != ':' && last != '\\') {
    directory += '\\';
  }
  return directory + kBaseTableFileName;
}

bool LoadElfBaseTables(LoadContext& ctx, const std::string& programName) {
  std::optional<std::vector<uint8_t>> file = ObjectFile::ReadWhole(BaseTablePath(ctx.baseTableDirectory, programName));
  if (!file) return false;
  const std::vector<uint8_t>& b = *file;
  if (b.size() < kHeaderBytes) FailFormat(LoadDetail::BaseTableShortHeader, {kBaseTableFileName});
  size_t typePages = Le16(&b[2]), slotsPerPage = Le16(&b[4]);
  uint32_t typeCount = Le32(&b[6]);
  uint32_t poolFill = Le16(&b[10]);
  size_t poolPages = Le16(&b[12]);
  // The header counts the leading pool pages too: 5 means 3 in the file, and 2 or fewer means
  // none.
  size_t filePoolPages = poolPages > kLeadingPoolPages ? poolPages - kLeadingPoolPages : 0;
  if (slotsPerPage != TypeTable::kSlotsPerPage && typePages != 0)
    FailFormat(LoadDetail::BaseTablePageSize, {kBaseTableFileName});
  // With 1 type page and 2 pool pages in the file, at least 256 + 3 * 32768 = 98560 bytes are
  // needed.
  if (b.size() < kHeaderBytes + (typePages + filePoolPages) * kPageBytes)
    FailFormat(LoadDetail::BaseTableShortPages, {kBaseTableFileName});
  if (typeCount > typePages * TypeTable::kSlotsPerPage)
    FailFormat(LoadDetail::BaseTableTooManyTypes, {kBaseTableFileName});
  const uint8_t* pages = b.data() + kHeaderBytes;
  if (!ctx.db.types.LoadPages(pages, typePages, typeCount) ||
      !ctx.db.pool.LoadPages(kLeadingPoolPages, pages + typePages * kPageBytes, filePoolPages, poolFill)) {
    FailFull(LoadDetail::NoRoomBaseTables);
  }
  ctx.baseTypeCount = typeCount;
  return true;
}

}  // namespace melotax
