"""What the source checks and their fixture tests share: the command line of a
check, and a throwaway tree to run one on."""
import pathlib
import subprocess
import sys
import tempfile


def check_main(argv, usage, problems, failed, passed):
    """Runs problems(folder) and prints each finding; exit 1 when any."""
    if len(argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    found = problems(argv[1])
    for line in found:
        print(line)
    if found:
        print(failed(len(found)))
        return 1
    print(passed)
    return 0


def run_check_on(check, files):
    """The check's exit code and output over a tree holding the files."""
    with tempfile.TemporaryDirectory() as top:
        for name, text in files.items():
            path = pathlib.Path(top, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, str(check), top], capture_output=True, text=True)
        return done.returncode, done.stdout


def expect(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)
