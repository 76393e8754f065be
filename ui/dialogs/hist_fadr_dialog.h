#pragma once
// The trace-history window's jump: a frame number in decimal.
#include <cstdint>

#include "ui/dialogs/qv_dialog.h"

namespace melotax::ui {

class HistFadrDialog final : public TDialog {
 public:
  // After OK the frame number has been written.
  HistFadrDialog(win::Window& parent, std::int32_t& frame);

 private:
  // An empty text, or one that does not read as a number, keeps it open.
  void CmOk() override;

  std::int32_t& frame_;
};

}  // namespace melotax::ui
