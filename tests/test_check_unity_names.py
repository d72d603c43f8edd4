#!/usr/bin/env python3
"""The batching-safety check on a small tree: names of internal linkage that
two units of one target share are named with both places; the same names in
other targets, overloads, one alias of one type, members, locals, macros and
what stands in comments or strings pass."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_support import expect, run_check_on  # noqa: E402

CHECK = pathlib.Path(__file__).with_name("check_unity_names.py")

PASSING = {
    # One name in two targets; an overload; one alias of one type twice.
    "src/model/zA.cpp": (
        "namespace {\n"
        "constexpr int kLimit = 3;\n"
        "using S = TStatus;\n"
        "int Twice(int value) { return 2 * value; }\n"
        "struct TLocal { static int Count(); int member; };\n"
        "TEST(Model, A) { int kOther = 1; }\n"
        "}  // namespace\n"
        "static_assert(sizeof(int) == 4);\n"
        "int TA::Size() const { static int cached = 0; return cached; }\n"
    ),
    "src/model/zB.cpp": (
        "// constexpr int kLimit = 4;\n"
        'const char* text = "namespace { int kLimit; }";\n'
        "namespace {\n"
        "using S = TStatus;\n"
        "double Twice(double value) { return 2 * value; }\n"
        "TEST(Model, B) {}\n"
        "}  // namespace\n"
        "namespace varlo {\n"
        "int Count();\n"
        "}\n"
        "int TLocal::Count() { return 0; }\n"
    ),
    "src/diagram/zC.cpp": "namespace {\nconstexpr int kLimit = 5;\n}\n",
    # Test folders without units of their own make one program a sub-folder.
    "tests/ui/main/test_a.cpp": "namespace {\nvoid Fill() {}\n}\n",
    "tests/ui/dialogs/test_b.cpp": "namespace {\nvoid Fill() {}\n}\n",
}
code, out = run_check_on(CHECK, PASSING)
expect(code == 0, f"names of their own pass, got {code}: {out}")

code, out = run_check_on(CHECK, {
    "src/model/zA.cpp": (
        "namespace {\n"
        "constexpr std::string_view kAbsent = \"\\x01\";\n"
        "const TList* ModelOf(const TObject* object) { return nullptr; }\n"
        "using S = TStatus;\n"
        "}  // namespace\n"
        "static bool Ready(int step) { return step > 0; }\n"
    ),
    "src/model/zB.cpp": (
        "namespace {\n"
        "\n"
        "constexpr std::string_view kAbsent = \"\\x01\";\n"
        "const TOther* ModelOf(const TObject* thing) { return nullptr; }\n"
        "using S = TKind;\n"
        "}  // namespace\n"
        "static bool Ready(int other);\n"
    ),
    "tests/drivers/test_a.cpp": "namespace {\nstruct TCase {};\n}\n",
    "tests/drivers/sub/test_b.cpp": "namespace {\nstruct TCase { int x; };\n}\n",
})
expect(code == 1, f"clashes fail, got {code}: {out}")
for name in ("'kAbsent'", "'ModelOf(const TObject*)'", "'S'", "'Ready(int)'", "'TCase'"):
    expect(name in out, f"{name} is named: {out}")
expect("src/model/zA.cpp:2" in out and "src/model/zB.cpp:3" in out, f"both places with lines: {out}")
expect("5 name(s)" in out, f"five clashes counted: {out}")
print("the batching-safety check finds what one batch could not hold")
