# SPDX-License-Identifier: MIT
"""The manual pages, English and French, read without a warning and list
the options and variables of the programs' help; the install puts the
programs, the pages and the documents in their places, where man finds
each language; the Debian package holds them, with its dependencies, and
lintian finds nothing to say against it."""
import gzip
import os
import re
import subprocess
import unittest

from quendar_tmux import main_args, run_tests, scratch_dir

_, BIN_DIR = main_args()
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAMS = ("quendar", "quendar-server")
# Language: (manual folder under man/, section names, the OPTIONS and
# ENVIRONMENT sections' names).
LANGUAGES = {
    "en": ("", ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "SEE ALSO"), ("OPTIONS", "ENVIRONMENT")),
    "fr": ("fr", ("NOM", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CODE DE RETOUR", "VOIR AUSSI"),
           ("OPTIONS", "ENVIRONNEMENT")),
}
QUENDAR_ONLY = {"en": ("ENVIRONMENT", "FILES", "BUGS"), "fr": ("ENVIRONNEMENT", "FICHIERS", "BOGUES")}
INSTALLED = (["bin/quendar", "bin/quendar-server", "share/doc/quendar/copyright", "share/doc/quendar/changelog.gz"]
             + [f"share/man/{folder}/man1/{program}.1.gz".replace("//", "/")
                for folder in ("", "fr") for program in PROGRAMS])
LONG_OPTION = r"(?<![\w-])--[a-z][a-z-]*"
SHORT_OPTION = r"(?<![\w-])-[A-Za-z](?![\w-])"
VARIABLE = r"\b[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+\b"
# A setting of the help: an indented line that begins with a variable,
# perhaps with its value or the last of a range, and then its description.
HELP_VARIABLE = r"(?m)^ +(" + VARIABLE + r")(?:=\S+)?(?: \.\.\. (" + VARIABLE + r"))? {2,}\S"


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)


def built_page(language, program):
    return os.path.join(BIN_DIR, "man", LANGUAGES[language][0], program + ".1")


def source_page(language, program):
    return os.path.join("man", LANGUAGES[language][0], program + ".1.in").replace("//", "/")


def sections(page):
    """The page's sections, name to roff text."""
    with open(page) as f:
        parts = re.split(r"(?m)^\.SH +", f.read())
    return {part.split("\n", 1)[0].strip('"'): part.split("\n", 1)[1] for part in parts[1:]}


def tags(section):
    """The option or variable names of a section's .TP items, as a reader sees them."""
    lines = section.split("\n")
    return " ".join(lines[i + 1] for i, line in enumerate(lines[:-1]) if line.startswith(".TP")).replace("\\-", "-")


def help_names(program):
    done = run(os.path.join(BIN_DIR, program), "--help")
    text = done.stdout
    options = set(re.findall(LONG_OPTION, text)) | set(re.findall(SHORT_OPTION, text))
    variables = {name for match in re.findall(HELP_VARIABLE, text) for name in match if name}
    return done, options, variables


def version():
    return run(os.path.join(BIN_DIR, "quendar"), "--version").stdout.split()[1]


class Manual(unittest.TestCase):
    def test_pages_read_without_warnings_and_carry_the_version_and_date(self):
        released = run("dpkg-parsechangelog", "-l", os.path.join(SOURCE, "packaging/changelog"), "-S", "Timestamp")
        self.assertEqual(released.returncode, 0, released.stderr)
        date = run("date", "-u", "-d", "@" + released.stdout.strip(), "+%Y-%m-%d").stdout.strip()
        env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
        for language, (_, names, _) in LANGUAGES.items():
            for program in PROGRAMS:
                page = built_page(language, program)
                with self.subTest(page=page):
                    done = run("man", "--warnings", "-l", page, env=env)
                    self.assertEqual((done.returncode, done.stderr), (0, ""))
                    lint = run("mandoc", "-T", "lint", page)
                    self.assertEqual((lint.returncode, lint.stdout + lint.stderr), (0, ""))
                    wanted = names + (QUENDAR_ONLY[language] if program == "quendar" else ())
                    self.assertEqual([name for name in wanted if name not in sections(page)], [])
                    with open(page) as f:
                        title = re.search(r'(?m)^\.TH \S+ 1 (\S+) "QUENDAR (\S+)"', f.read())
                    self.assertEqual(title.groups() if title else None, (date, version()))

    def test_help_and_pages_name_the_same_options_and_variables(self):
        for program in PROGRAMS:
            done, options, variables = help_names(program)
            self.assertEqual(done.returncode, 0)
            self.assertIn("--help", options, program)
            for language, (_, _, (options_name, environment_name)) in LANGUAGES.items():
                page = sections(built_page(language, program))
                documented = set(re.findall(LONG_OPTION, tags(page.get(options_name, ""))))
                documented |= set(re.findall(SHORT_OPTION, tags(page.get(options_name, ""))))
                named = set(re.findall(VARIABLE, tags(page.get(environment_name, ""))))
                page_name = source_page(language, program)
                missing = [f"{name}: in {program} --help, not in {page_name} ({options_name})"
                           for name in sorted(options - documented)]
                missing += [f"{name}: in {page_name} ({options_name}), not in {program} --help"
                            for name in sorted(documented - options)]
                missing += [f"{name}: in {program} --help, not in {page_name} ({environment_name})"
                            for name in sorted(variables - named)]
                missing += [f"{name}: in {page_name} ({environment_name}), not in {program} --help"
                            for name in sorted(named - variables)]
                self.assertEqual(missing, [], "\n" + "\n".join(missing))


class Install(unittest.TestCase):
    def setUp(self):
        self.scratch = scratch_dir("quendar-install-")

    def test_install_into_a_prefix_where_man_finds_each_language(self):
        done = run("cmake", "--install", BIN_DIR, "--prefix", self.scratch)
        self.assertEqual(done.returncode, 0, done.stderr)
        for path in INSTALLED:
            self.assertTrue(os.path.isfile(os.path.join(self.scratch, path)), path)
        for program in PROGRAMS:
            self.assertTrue(os.access(os.path.join(self.scratch, "bin", program), os.X_OK), program)
        for language in LANGUAGES:
            for program in PROGRAMS:
                with open(built_page(language, program), "rb") as built, \
                        gzip.open(os.path.join(self.scratch, "share/man", LANGUAGES[language][0], "man1",
                                               program + ".1.gz"), "rb") as installed:
                    self.assertEqual(installed.read(), built.read())
        with gzip.open(os.path.join(self.scratch, "share/doc/quendar/changelog.gz"), "rb") as installed, \
                open(os.path.join(SOURCE, "packaging/changelog"), "rb") as source:
            self.assertEqual(installed.read(), source.read())
        version = run(os.path.join(self.scratch, "bin/quendar"), "--version")
        self.assertEqual(version.returncode, 0)
        self.assertTrue(version.stdout.startswith("quendar "), version.stdout)

        # The French locale is made here, as the machine may lack it.
        locales = os.path.join(self.scratch, "locales")
        os.mkdir(locales)
        made = run("localedef", "-i", "fr_FR", "-f", "UTF-8", os.path.join(locales, "fr_FR.UTF-8"))
        self.assertTrue(os.path.isdir(os.path.join(locales, "fr_FR.UTF-8")), made.stderr)
        for language, heading in (("C.UTF-8", "NAME"), ("fr_FR.UTF-8", "NOM")):
            env = dict(os.environ, MANPATH=os.path.join(self.scratch, "share/man"), LOCPATH=locales,
                       LANG=language, MANWIDTH="80", MANROFFSEQ="")
            for variable in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
                env.pop(variable, None)
            for program in PROGRAMS:
                with self.subTest(language=language, program=program):
                    shown = run("man", "--warnings", program, env=env)
                    self.assertEqual((shown.returncode, shown.stderr), (0, ""))
                    self.assertIn(f"\n{heading}\n", shown.stdout)


class Package(unittest.TestCase):
    def setUp(self):
        self.scratch = scratch_dir("quendar-package-")

    def test_debian_package_that_lintian_accepts(self):
        # A strict umask, as some packagers have: the package's folders
        # must not take it.
        done = run("cpack", "-G", "DEB", "-B", self.scratch, cwd=BIN_DIR, preexec_fn=lambda: os.umask(0o077))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        [package] = [name for name in os.listdir(self.scratch) if name.endswith(".deb")]
        package = os.path.join(self.scratch, package)
        contents = run("dpkg-deb", "--contents", package).stdout
        for path in INSTALLED:
            self.assertIn(f"./usr/{path}\n", contents)
        fields = run("dpkg-deb", "--field", package, "Depends", "Version").stdout
        for depended in ("libc6", "libstdc++6", "libtinfo6"):
            self.assertIn(depended, fields)
        self.assertIn(f"Version: {version()}\n", fields)
        # lintian leaves temporary files behind: in the scratch folder, not /tmp.
        checked = run("lintian", "--info", "--no-tag-display-limit", package, env={**os.environ, "TMPDIR": self.scratch})
        said = [line for line in checked.stdout.splitlines()
                if re.match(r"[EW]: ", line) or re.match(r"\w: .*hardening", line)]
        self.assertEqual(said, [], checked.stdout)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)


if __name__ == "__main__":
    run_tests()
