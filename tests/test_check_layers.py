#!/usr/bin/env python3
"""The layering check on a small tree: it passes a downward include and
names every upward one, a bridge that reaches past utils, and a folder that
is not in the order."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_support import expect, run_check_on  # noqa: E402

CHECK = pathlib.Path(__file__).with_name("check_layers.py")


def run(files):
    return run_check_on(CHECK, files)


code, out = run({
    "model/zA.h": '#include "utils/zB.h"\n#include "targets/zC.h"\n#include "model/zD.h"\n#include <vector>\n',
    "generation/zE.cpp": '#include "model/zA.h"\n#include "compare/zF.h"\n',
    "bridge/zG.cpp": '#include "utils/zB.h"\n',
})
expect(code == 0, f"downward includes pass, got {code}: {out}")

code, out = run({
    "utils/zLogger.cpp": '#include "utils/zB.h"\n#include "model/zNamedObject.h"\n',
    "targets/zT.h": '#include "generation/zTemplateFiller.h"\n',
    "drivers/sqlite/zS.cpp": '#include "project/zP.h"\n#include "drivers/zR.h"\n',
    "bridge/zG.cpp": '#include "model/zA.h"\n',
    "model/zM.cpp": '#include "bridge/zG.h"\n',
    "ui/controls/zGrid.cpp": '#include "ui/controls/zGridBase.h"\n#include "ui/main/main.h"\n',
    "ui/dialogs/frmD.cpp": '#include "ui/controls/zGrid.h"\n#include "ui/editors/frmE.h"\n#include "ui/dialogs/frmF.h"\n',
    "stray/zX.cpp": "",
})
expect(code == 1, f"upward includes fail, got {code}")
for needle in [
    'utils/zLogger.cpp:2: includes "model/zNamedObject.h"',
    'targets/zT.h:1: includes "generation/zTemplateFiller.h"',
    'drivers/sqlite/zS.cpp:1: includes "project/zP.h"',
    'bridge/zG.cpp:1: includes "model/zA.h"',
    'model/zM.cpp:1: includes "bridge/zG.h"',
    'ui/controls/zGrid.cpp:2: includes "ui/main/main.h" (ui/controls may not include ui/main)',
    "stray/zX.cpp: lies in no known folder",
]:
    expect(needle in out, f"{needle!r} named in:\n{out}")
expect("drivers/zR.h" not in out, "a driver may include drivers/")
expect("zGridBase.h" not in out and "frmD.cpp" not in out, "a window folder may include its own and those below")
print("1 passed, 0 failed")
