#!/usr/bin/env python3
"""The guarded-slot check on a small tree: it passes guarded, noexcept and
declared-noexcept slots and names every other one with its file and line,
ignoring what stands in comments and strings."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_support import expect, run_check_on  # noqa: E402

CHECK = pathlib.Path(__file__).with_name("check_slots.py")


def run(files):
    return run_check_on(CHECK, files)


GUARDED = {
    "ui/controls/zA.h": "class TA : public QWidget {\n  void Quiet() noexcept;\n  void Loud();\n};\n",
    "ui/controls/zA.cpp": (
        '#include "ui/controls/zA.h"\n'
        "TA::TA() {\n"
        "  connect(b, &QPushButton::clicked, this, GuardedSlot([this] { Loud(); }));\n"
        "  QObject::connect(b, &QPushButton::clicked, this,\n"
        "                   GuardedSlot([this](int row, const QString& text) { Loud(); }), Qt::QueuedConnection);\n"
        "  connect(b, &QPushButton::clicked, this, [this]() noexcept { setFocus(); });\n"
        "  connect(b, &QPushButton::clicked, this, &TA::Quiet);\n"
        "  QTimer::singleShot(0, this, GuardedSlot([this] { Loud(); }));\n"
        "  QMetaObject::invokeMethod(this, GuardedSlot([this] { Loud(); }), Qt::QueuedConnection);\n"
        "  // connect(b, &QPushButton::clicked, this, [this] { Loud(); });\n"
        '  const char* text = "connect(b, &X::y, this, [this] { Loud(); })";\n'
        "  disconnect(b, nullptr, this, nullptr);\n"
        "}\n"
    ),
    "model/zM.cpp": "void F() { connect(a, &A::b, c, [] { Raise(); }); }\n",
}
code, out = run(GUARDED)
expect(code == 0, f"guarded slots pass, got {code}: {out}")

code, out = run({
    "ui/controls/zA.h": GUARDED["ui/controls/zA.h"],
    "ui/controls/zA.cpp": (
        "TA::TA() {\n"
        "  connect(b, &QPushButton::clicked, this, [this] { Loud(); });\n"
        "  connect(b, &QPushButton::clicked, this, &TA::Loud);\n"
        "  connect(b, &QPushButton::clicked, this,\n"
        "          [this](bool on) {\n"
        "            static_assert(noexcept(Quiet()));\n"
        "            Loud();\n"
        "          });\n"
        "  connect(b, &QPushButton::clicked, this, &QDialog::accept);\n"
        "  connect(b, &QPushButton::clicked, this, [this]() noexcept(false) { Loud(); });\n"
        "}\n"
    ),
    "ui/main/main.cpp": (
        "void TFormMain::Start() {\n"
        "  auto later = [this] { Loud(); };\n"
        "  QTimer::singleShot(0, this, later);\n"
        "  connect(b, SIGNAL(clicked()), this, SLOT(Loud()));\n"
        "  QMetaObject::invokeMethod(this, [this] { Loud(); }, Qt::QueuedConnection);\n"
        "}\n"
    ),
    "app/main.cpp": "int main() { QObject::connect(&app, &QApplication::aboutToQuit, [] { Save(); }); }\n",
})
expect(code == 1, f"unguarded slots fail, got {code}: {out}")
for needle in [
    "ui/controls/zA.cpp:2: connect to an unguarded lambda",
    "ui/controls/zA.cpp:3: connect to the member TA::Loud, not marked noexcept",
    "ui/controls/zA.cpp:4: connect to an unguarded lambda",
    "ui/controls/zA.cpp:9: connect to the member QDialog::accept, not marked noexcept",
    "ui/controls/zA.cpp:10: connect to an unguarded lambda",
    "ui/main/main.cpp:3: singleShot to 'later', which the check cannot see into",
    "ui/main/main.cpp:4: connect to a slot named by string",
    "ui/main/main.cpp:5: invokeMethod to an unguarded lambda",
    "app/main.cpp:1: connect to an unguarded lambda",
]:
    expect(needle in out, f"{needle!r} named in:\n{out}")
expect(out.count("\n") == 10, f"nine sites and the summary, got:\n{out}")
print("1 passed, 0 failed")
