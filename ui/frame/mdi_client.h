#pragma once
// The frame's MDI client: its own Tile (a main column and a grid), Cascade
// that records the client's size, keys passed on to the active debugger
// window, and the re-layout that keeps the windows' records in step with the
// client's size.
#include "ui/zv/zv_wrappers.h"

namespace melotax::ui {

class TMDICltNEW : public ZvMDIClient {
 public:
  TMDICltNEW() = default;
  bool Find(win::Message& m) override;
  bool FindEnabler(win::CommandEnabler& ce) override;
  // The MDI system keys are not translated: the windows have their own.
  bool PreProcessMessage(MSG&) override { return false; }
  void CmTileChildren();
  void CmCascadeChildren();

 private:
  static const win::ResponseTable<TMDICltNEW>& Responses();
  void EvKeyDown(win::Message& m);
  void EvSysKeyDown(win::Message& m);
  void RestoreActiveWindow() const;
};

// Records the frame's placement and, with proportional resizing on, scales
// every window to the client's present size.
void RescaleWindowLayout(win::MdiClient& client);

}  // namespace melotax::ui
