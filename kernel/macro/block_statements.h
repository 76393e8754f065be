// The block statements of the macro language: WHILE{, FOR{, DO{ ... }WHILE,
// REPEAT{ and IF{ / }ELSEIF{ / }ELSE{ / }.
#pragma once

namespace melotax {

// True when the text begins with "{" or a block statement's name.
bool IsBlockOpener(const char* text);
enum : int { BlockWhile = 0, BlockFor = 1 };
void WhileForStatement(int mode);
void DoWhileStatement();
void RepeatStatement();
void IfStatement();
void ElseStatement();
void SkipElsePart();
void SkipToElseOrEnd();
void EndBlockStatement();

}  // namespace melotax
