// Tests against the simulated board: each test gets its own BoardSession,
// started before the test body. BoardTest runs a big-endian board;
// ByteOrderBoardTest is parameterised by byte order (true: little-endian),
// instantiated with ::testing::Bool() and ByteOrderName.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "tests/support/board_session.h"

namespace melotax::test {

template <typename Base>
class BoardFixture : public Base {
 protected:
  // Fixtures that add to it call it first and stop on a fatal failure.
  void SetUp() override {
    bool littleEndian = false;
    if constexpr (std::is_base_of_v<::testing::WithParamInterface<bool>, Base>) littleEndian = this->GetParam();
    board_ = std::make_unique<BoardSession>(littleEndian);
    ASSERT_TRUE(board_->started()) << "the simulated board did not start";
  }

  BoardSession& board() { return *board_; }
  const BoardSession& board() const { return *board_; }
  bool LittleEndian() const { return board_->littleEndian(); }

 private:
  std::unique_ptr<BoardSession> board_;
};

using BoardTest = BoardFixture<::testing::Test>;
using ByteOrderBoardTest = BoardFixture<::testing::TestWithParam<bool>>;

// "Big" or "Little": the name of a byte-order parameter in test names.
inline std::string ByteOrderName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Little" : "Big"; }

}  // namespace melotax::test
