# SPDX-License-Identifier: MIT
"""./run on a copy of itself in a scratch tree, with cmake replaced by a
stand-in that records its calls and makes programs that print their
arguments: it builds, and says so, exactly when something the programs are
built from has changed since its last build, and hands its arguments on."""
import os
import shutil
import subprocess
import time
import unittest

from quendar_tmux import run_tests, scratch_dir

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILDING = "Compilation de QUENDAR (environ une minute la première fois)…\n"

FAKE_CMAKE = """#!/bin/sh
echo "$*" >> "$CALLS"
[ -e "$REPO/broken" ] && { echo "app/main.cpp:1: error: broken"; exit 1; }
if [ "$1" = --build ]; then
  mkdir -p build/default
  for p in quendar quendar-server; do
    printf '#!/bin/sh\\necho "%s $*"\\n' "$p" > build/default/$p; chmod +x build/default/$p
  done
fi
exit 0
"""


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


class RunScript(unittest.TestCase):
    def setUp(self):
        self.scratch = scratch_dir("quendar-run-")
        self.repo = os.path.join(self.scratch, "repo")
        os.makedirs(self.repo)
        shutil.copy(os.path.join(SOURCE, "run"), os.path.join(self.repo, "run"))
        write(os.path.join(self.repo, "scripts/ensure-packages"), "#!/bin/sh\nexit 0\n", 0o755)
        for path in ("CMakeLists.txt", "app/main.cpp", "host/terminal/terminal.cpp", "tests/app/main_test.cpp"):
            write(os.path.join(self.repo, path), "// source\n")
        bin_dir = os.path.join(self.scratch, "bin")
        write(os.path.join(bin_dir, "cmake"), FAKE_CMAKE, 0o755)
        self.calls = os.path.join(self.scratch, "calls")
        self.env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}", CALLS=self.calls, REPO=self.repo)

    def run_script(self, *args):
        """./run from another folder: (status, stdout, stderr, cmake calls)."""
        open(self.calls, "w").close()
        done = subprocess.run([os.path.join(self.repo, "run"), *args], cwd=self.scratch, env=self.env,
                              capture_output=True, text=True, timeout=60)
        with open(self.calls) as f:
            return done.returncode, done.stdout, done.stderr, f.read().splitlines()

    @staticmethod
    def age(path, seconds):
        past = time.time() - seconds
        os.utime(path, (past, past))

    def after_last_build(self):
        """Puts the sources well before the last build and the build well
        before now, so that a change from now on is after it, which the
        clock's coarse steps would not always make it."""
        for folder, dirs, files in os.walk(self.repo):
            dirs[:] = [name for name in dirs if name != "build"]
            for name in dirs + files:
                self.age(os.path.join(folder, name), 100)
        self.age(self.repo, 100)
        stamp = os.path.join(self.repo, "build/default/run.stamp")
        if os.path.exists(stamp):
            self.age(stamp, 50)

    def edit(self, path):
        self.after_last_build()
        os.utime(os.path.join(self.repo, path))

    def test_builds_only_when_a_source_changed(self):
        status, out, err, calls = self.run_script("--version", "a b")
        self.assertEqual((status, out, err), (0, "quendar --version a b\n", BUILDING))
        self.assertEqual(calls, ["--preset default", "--build build/default --target quendar quendar-server"])
        self.assertEqual(self.run_script("-V"), (0, "quendar -V\n", "", []))
        cases = [("app/main.cpp", True), ("CMakeLists.txt", True), ("tests/app/main_test.cpp", False)]
        for path, builds in cases:
            with self.subTest(path=path):
                self.edit(path)
                status, out, err, calls = self.run_script()
                self.assertEqual((status, out), (0, "quendar \n"))
                self.assertEqual((err, len(calls)), (BUILDING, 2) if builds else ("", 0))
                self.assertEqual(self.run_script()[2:], ("", []))

    def test_a_new_or_removed_file_is_a_change(self):
        self.run_script()
        self.after_last_build()
        write(os.path.join(self.repo, "host/new_line.cpp"), "// new\n")
        self.assertEqual(self.run_script()[2], BUILDING)
        self.assertEqual(self.run_script()[2], "")
        self.after_last_build()
        os.remove(os.path.join(self.repo, "host/new_line.cpp"))
        self.assertEqual(self.run_script()[2], BUILDING)

    def test_missing_program_is_built(self):
        self.run_script()
        os.remove(os.path.join(self.repo, "build/default/quendar-server"))
        self.assertEqual(self.run_script()[2], BUILDING)
        self.assertTrue(os.path.exists(os.path.join(self.repo, "build/default/quendar-server")))

    def test_failed_build_shows_its_log_and_is_tried_again(self):
        self.run_script()
        write(os.path.join(self.repo, "broken"), "")
        self.edit("app/main.cpp")
        status, out, err, _ = self.run_script()
        self.assertEqual((status, out), (1, ""))
        self.assertTrue(err.startswith(BUILDING), err)
        self.assertIn("app/main.cpp:1: error: broken\n", err)
        self.assertTrue(err.endswith("La compilation a échoué (journal : "
                                     f"{self.repo}/build/default/run.log).\n"), err)
        os.remove(os.path.join(self.repo, "broken"))
        self.assertEqual(self.run_script()[:3], (0, "quendar \n", BUILDING))


if __name__ == "__main__":
    run_tests()
