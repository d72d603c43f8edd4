#pragma once
// Memo text as the model keeps it: line breaks are CR LF in the model and
// single line feeds in a Qt memo, so a text read back unchanged compares
// equal to the one loaded.
#include <QPlainTextEdit>
#include <string>
#include <string_view>

std::string MemoText(const QPlainTextEdit& memo);
void SetMemoText(QPlainTextEdit& memo, std::string_view text);
