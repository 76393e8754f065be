/*
 * Draws CP932 text on a fixed cell grid, and gives a device context back in the way its Release
 * value names once its saved state is restored.
 */
#include "ui/framework/gdi.h"

#include <vector>

#include "ui/framework/text_codec.h"

namespace melotax::win {

namespace {
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

void Dc::TextCells(int x, int y, std::string_view cp932, int cellWidth) const {
  std::wstring wide;
  std::vector<INT> advances;
  for (size_t i = 0; i < cp932.size();) {
    // A lead byte that ends the string has no partner and is taken alone, as one cell.
    size_t len = (IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) ? 2 : 1;
    std::wstring piece = Widen(cp932.substr(i, len));
    for (size_t k = 0; k < piece.size(); ++k) {
      wide.push_back(piece[k]);
      // With cellWidth 8, a double-byte character that widens to one unit advances 16 and an ASCII
      // letter 8. If a piece widens to several units, the last carries the whole advance.
      advances.push_back(k + 1 == piece.size() ? static_cast<INT>(len) * cellWidth : 0);
    }
    i += len;
  }
  ExtTextOutW(dc_, x, y, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), advances.data());
}

Dc::Dc(HDC dc, Release release, HWND window, const PAINTSTRUCT* paint)
    : dc_(dc), saved_(dc ? SaveDC(dc) : 0), release_(release), window_(window), paint_(paint) {}

Dc::~Dc() {
  if (!dc_) return;
  // This must come while dc_ is still valid, so before the release below.
  if (saved_) RestoreDC(dc_, saved_);
  switch (release_) {
    case Release::None:
      break;
    case Release::Window:
      ReleaseDC(window_, dc_);
      break;
    case Release::Delete:
      DeleteDC(dc_);
      break;
    case Release::EndPaint:
      EndPaint(window_, paint_);
      break;
  }
}

}  // namespace melotax::win
