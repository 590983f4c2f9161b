"""The installed program: cmake --install into a temporary DESTDIR, the
desktop files, and the Debian package made by CPack (python3 -m unittest)."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

BUILD = os.environ["PUNCTILLA_BUILD_DIR"]
SOURCE = os.environ["PUNCTILLA_SOURCE_DIR"]
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")

APP_ID = "it.punctilla.Punctilla"
PRIVATE = "usr/lib/punctilla"
SHARED = "usr/share/punctilla"
DOC = "usr/share/doc/punctilla"
PROGRAMS = ("punctilla", "punctilla-convert")
LIBRARIES = ("libpunctilla_espeak.so", "libTTSLatGre.so")
DATA_FILES = ("grecunic.tab", "braille6.tab", "braille8.tab", "dittonghi.tab", "ifv.ver")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# Installed file -> kind: "program", "library", "file", "gzip" or "link:<target>".
LAYOUT = {
    **{f"{PRIVATE}/{p}": "program" for p in PROGRAMS},
    **{f"{PRIVATE}/{lib}": "library" for lib in LIBRARIES},
    **{f"{SHARED}/{f}": "file" for f in DATA_FILES},
    **{f"usr/bin/{p}": f"link:../lib/punctilla/{p}" for p in PROGRAMS},
    **{f"usr/share/man/man1/{p}.1.gz": "gzip" for p in PROGRAMS},
    f"{DOC}/copyright": "file",
    f"{DOC}/changelog.gz": "gzip",
    f"usr/share/applications/{APP_ID}.desktop": "file",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml": "file",
    "usr/share/mime/packages/punctilla.xml": "file",
    f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg": "file",
    **{f"usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png": "file" for n in ICON_SIZES},
    "usr/share/liblouis/tables/it-it-comp6-grc.utb": "file",
    "etc/brltty/Text/it-it-comp6-grc.ttb": "file",
}

# Greek in Unicode and its 6-dot form, both ways through the installed converter.
GREEK_TEXT = "ὁ λόγος καὶ τὸ ἔργον·\nἡ ψυχή.\n"


def version_line():
    """The version line the program builds from the first line of ifv.ver."""
    with open(os.path.join(SOURCE, "data", "ifv.ver"), encoding="cp1252") as f:
        first = f.readline()
    revision = re.search(r"\$Rev::\s*(\d+)", first).group(1)
    date = re.search(r"\((.{12})\) \$", first).group(1)
    return f"Punctilla - versione 1.{revision} del {date}"


def environment_without_display(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(extra)
    return env


def run_path(elf):
    """The DT_RUNPATH / DT_RPATH entries of an ELF file."""
    out = subprocess.run(["readelf", "-d", elf], capture_output=True, text=True, check=True).stdout
    entries = []
    for m in re.finditer(r"\((?:RUNPATH|RPATH)\)\s+Library (?:runpath|rpath): \[(.*)\]", out):
        entries += m.group(1).split(":")
    return entries


def needs_libraries(elf):
    """Whether an ELF file names shared libraries it needs (DT_NEEDED)."""
    out = subprocess.run(["readelf", "-d", elf], capture_output=True, text=True, check=True).stdout
    return "(NEEDED)" in out


def install_into(root, prefix="/usr"):
    env = dict(os.environ, DESTDIR=root)
    subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], env=env, check=True,
                   stdout=subprocess.DEVNULL)


def need(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        raise unittest.SkipTest("not installed: " + " ".join(missing) + " (./dev deps installs them)")


class InstalledTree(unittest.TestCase):
    """One installation with the prefix /usr into a temporary DESTDIR per class."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="punctilla-install-")
        cls.root = os.path.join(cls.temp.name, "root")
        install_into(cls.root)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["chmod", "-R", "u+w", cls.temp.name])
        cls.temp.cleanup()

    def path(self, relative):
        return os.path.join(self.root, relative)


class Layout(InstalledTree):
    def test_installed_files(self):
        for relative, kind in LAYOUT.items():
            with self.subTest(relative):
                p = self.path(relative)
                if kind.startswith("link:"):
                    self.assertTrue(os.path.islink(p), "not a link")
                    self.assertEqual(os.readlink(p), kind[5:])
                    self.assertTrue(os.path.isfile(p), "dangling link")
                else:
                    self.assertTrue(os.path.isfile(p) and not os.path.islink(p))
                if kind == "program":
                    self.assertTrue(os.access(p, os.X_OK))
                if kind == "gzip":
                    with open(p, "rb") as f:
                        header = f.read(10)
                    # gzip -9n: no file name, no time stamp (reproducible)
                    self.assertEqual(header[:3], b"\x1f\x8b\x08")
                    self.assertEqual(header[3] & 0x08, 0, "file name stored")
                    self.assertEqual(header[4:8], b"\0\0\0\0", "time stamp stored")

    def test_data_files_are_the_sources(self):
        for name in DATA_FILES:
            with self.subTest(name), open(self.path(f"{SHARED}/{name}"), "rb") as a, \
                    open(os.path.join(SOURCE, "data", name), "rb") as b:
                self.assertEqual(a.read(), b.read())

    def test_nothing_else_installed(self):
        found = set()
        for folder, _, files in os.walk(self.root):
            for f in files:
                found.add(os.path.relpath(os.path.join(folder, f), self.root))
        self.assertEqual(found - set(LAYOUT), set(), "installed but not expected (tests, build files?)")

    def test_other_prefix_keeps_the_brltty_table_inside_it(self):
        root = os.path.join(self.temp.name, "local")
        install_into(root, "/usr/local")
        self.assertTrue(os.path.isfile(os.path.join(root, "usr/local/etc/brltty/Text/it-it-comp6-grc.ttb")))
        self.assertFalse(os.path.exists(os.path.join(root, "etc")))


class Libraries(InstalledTree):
    def setUp(self):
        need("readelf", "ldd")

    def test_search_path_is_the_own_folder_only(self):
        # Installed and built programs alike: a copy of either loads its own libraries.
        elves = [self.path(f"{PRIVATE}/{f}") for f in PROGRAMS + LIBRARIES]
        elves += [os.path.join(BUILD, f) for f in PROGRAMS + LIBRARIES]
        for elf in elves:
            with self.subTest(elf):
                # An empty entry would mean the current folder. A program linked
                # statically loads no library and needs no search path.
                expected = ["$ORIGIN"] if needs_libraries(elf) else []
                self.assertEqual(run_path(elf), expected)

    def test_installed_program_resolves_its_libraries_beside_it(self):
        for program in ("punctilla", "libTTSLatGre.so"):
            with self.subTest(program):
                out = subprocess.run(["ldd", self.path(f"{PRIVATE}/{program}")],
                                     capture_output=True, text=True, check=True).stdout
                m = re.search(r"libpunctilla_espeak\.so => (\S+)", out)
                self.assertIsNotNone(m, out)
                self.assertEqual(os.path.realpath(m.group(1)),
                                 os.path.realpath(self.path(f"{PRIVATE}/libpunctilla_espeak.so")))
                self.assertNotIn("not found", out)


class Converter(InstalledTree):
    def convert(self, *args, data):
        return subprocess.run([self.path("usr/bin/punctilla-convert"), *args, "-", "-"], input=data,
                              capture_output=True, check=True, cwd=self.temp.name)

    def test_round_trip_through_the_link_with_the_installed_tables(self):
        six = self.convert("--to-sixdot", data=GREEK_TEXT.encode("utf-8"))
        self.assertEqual(six.stderr, b"")
        self.assertTrue(six.stdout.endswith(b"\r\n"), six.stdout)  # a 6-dot document, CR LF lines
        back = self.convert("--to-unicode", "--utf8", data=six.stdout)
        self.assertEqual(back.stdout.decode("utf-8").replace("\r\n", "\n"), GREEK_TEXT)

    def test_tables_that_anyone_can_change_are_not_read(self):
        # The shared data folder, or a table in it, open to every user.
        for relative, mode, usual in ((SHARED, 0o777, 0o755), (f"{SHARED}/grecunic.tab", 0o666, 0o644)):
            with self.subTest(relative):
                os.chmod(self.path(relative), mode)
                try:
                    r = subprocess.run([self.path("usr/bin/punctilla-convert"), "--to-sixdot", "-", "-"],
                                       input=GREEK_TEXT.encode(), capture_output=True, cwd=self.temp.name)
                finally:
                    os.chmod(self.path(relative), usual)
                self.assertEqual((r.returncode, r.stdout), (1, b""))
                self.assertIn(f"{self.path(SHARED)} non vengono lette: chiunque", r.stderr.decode())


class InformationOptions(InstalledTree):
    CASES = [
        # arguments, what standard output holds
        (["--version"], "version"),
        (["--help"], "uso: punctilla"),
        (["-h"], "uso: punctilla"),
        (["iliade.8xt", "--version"], "version"),
        (["-platform", "offscreen", "--help"], "uso: punctilla"),
    ]

    def test_answers_without_a_display(self):
        version = version_line()
        for args, expected in self.CASES:
            with self.subTest(args=args):
                r = subprocess.run([self.path("usr/bin/punctilla"), *args], capture_output=True,
                                   env=environment_without_display(), timeout=30, cwd=self.temp.name)
                self.assertEqual(r.returncode, 0, r.stderr)
                out = r.stdout.decode("utf-8")
                if expected == "version":
                    self.assertEqual(out, version + "\n")
                else:
                    self.assertTrue(out.startswith(expected), out)
                    for option in ("--help", "--version", "FILE", ".8xt", ".6xt"):
                        self.assertIn(option, out)


class ProgramStarts(InstalledTree):
    """The installed program started offscreen through bin/: it loads the
    installed tables (a table message would stop the start before the
    settings file is written), writes its settings and loads both libraries
    from its own folder."""

    CASES = [
        # program folder writable, where the settings file goes
        (True, PRIVATE),
        (False, "config/punctilla"),
    ]

    def test_start(self):
        private = self.path(PRIVATE)
        for writable, settings_dir in self.CASES:
            with self.subTest(writable=writable):
                if not writable and os.geteuid() == 0:
                    self.skipTest("root writes into any folder")
                for stale in (os.path.join(private, "punctilla.ini"),
                              os.path.join(self.temp.name, "config/punctilla/punctilla.ini")):
                    if os.path.exists(stale):
                        os.remove(stale)
                os.chmod(private, 0o755 if writable else 0o555)
                try:
                    self.start_and_check(os.path.join(self.root if writable else self.temp.name, settings_dir))
                finally:
                    os.chmod(private, 0o755)

    def start_and_check(self, settings_dir):
        home = tempfile.mkdtemp(dir=self.temp.name)
        settings = os.path.join(settings_dir, "punctilla.ini")
        env = environment_without_display(QT_QPA_PLATFORM="offscreen", HOME=home,
                                          XDG_CONFIG_HOME=os.path.join(self.temp.name, "config"))
        wanted = [os.path.join(self.path(PRIVATE), lib) for lib in LIBRARIES]
        with tempfile.TemporaryFile() as errors:
            p = subprocess.Popen([self.path("usr/bin/punctilla")], env=env, cwd=home,
                                 stdout=subprocess.DEVNULL, stderr=errors)
            try:
                maps = ""
                deadline = time.monotonic() + 60
                while time.monotonic() < deadline and p.poll() is None:
                    with open(f"/proc/{p.pid}/maps") as f:
                        maps = f.read()
                    if os.path.exists(settings) and all(w in maps for w in wanted):
                        break
                    time.sleep(0.1)
                if p.poll() is not None:
                    errors.seek(0)
                    self.fail("the program ended: " + errors.read().decode(errors="replace"))
            finally:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.assertTrue(os.path.exists(settings), "no settings file " + settings)
        for w in wanted:
            self.assertIn(w, maps)
        self.assertNotIn(BUILD + "/", maps)
        with open(settings, encoding="cp1252") as f:
            first = f.readline().rstrip("\r\n")
        self.assertEqual(first, "data directory = " + self.path(PRIVATE) + "/")


class DesktopFiles(InstalledTree):
    def desktop_entry(self):
        entry = {}
        with open(self.path(f"usr/share/applications/{APP_ID}.desktop"), encoding="utf-8") as f:
            for line in f:
                if "=" in line:
                    key, value = line.rstrip("\n").split("=", 1)
                    entry[key] = value
        return entry

    def test_desktop_entry_is_valid(self):
        need("desktop-file-validate")
        r = subprocess.run(["desktop-file-validate", self.path(f"usr/share/applications/{APP_ID}.desktop")],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertNotRegex(r.stdout, r"(error|warning):")

    def test_desktop_entry_opens_files_in_the_installed_program(self):
        entry = self.desktop_entry()
        program, argument = entry["Exec"].split()
        self.assertEqual(argument, "%F")
        self.assertTrue(os.access(self.path(f"usr/bin/{program}"), os.X_OK))
        self.assertEqual(set(entry["Categories"].rstrip(";").split(";")), {"Education", "Accessibility"})
        self.assertTrue(os.path.isfile(self.path(f"usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")))
        ET.parse(self.path(f"usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg"))

    def test_metainfo_is_valid(self):
        need("appstreamcli")
        r = subprocess.run(["appstreamcli", "validate", "--no-net",
                            self.path(f"usr/share/metainfo/{APP_ID}.metainfo.xml")],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_metainfo_names_the_desktop_entry_and_its_types(self):
        root = ET.parse(self.path(f"usr/share/metainfo/{APP_ID}.metainfo.xml")).getroot()
        self.assertEqual(root.findtext("launchable"), f"{APP_ID}.desktop")
        self.assertEqual(root.find("releases/release").get("version"), re.search(r"1\.\d+", version_line()).group())
        types = [m.text for m in root.findall("provides/mediatype")]
        self.assertEqual(types, self.desktop_entry()["MimeType"].rstrip(";").split(";"))

    def test_file_types_by_name(self):
        need("update-mime-database")
        mime = os.path.join(self.temp.name, "mime")
        shutil.copytree(self.path("usr/share/mime"), mime)
        r = subprocess.run(["update-mime-database", "-V", mime], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("Error", r.stderr)
        with open(os.path.join(mime, "globs2"), encoding="utf-8") as f:
            globs = {line.split(":")[2].strip(): line.split(":")[1] for line in f if not line.startswith("#")}
        desktop_types = self.desktop_entry()["MimeType"].rstrip(";").split(";")
        for pattern, mime_type in (("*.8xt", "text/x-punctilla-unicode"), ("*.6xt", "text/x-punctilla-sixdot")):
            with self.subTest(pattern):
                self.assertEqual(globs.get(pattern), mime_type)
                self.assertIn(mime_type, desktop_types)
                with open(os.path.join(mime, mime_type + ".xml"), encoding="utf-8") as f:
                    self.assertIn('<comment xml:lang="it">', f.read())


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        need("dpkg-deb", "dpkg-shlibdeps")
        cls.temp = tempfile.TemporaryDirectory(prefix="punctilla-deb-")
        subprocess.run([CPACK, "-G", "DEB", "-B", cls.temp.name, "--config",
                        os.path.join(BUILD, "CPackConfig.cmake")],
                       cwd=BUILD, check=True, stdout=subprocess.DEVNULL)
        debs = [f for f in os.listdir(cls.temp.name) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.temp.name, debs[0])

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_control_data(self):
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        version = re.search(r"1\.\d+", version_line()).group()
        for name, expected in (("Package", "punctilla"), ("Version", version), ("Architecture", arch)):
            with self.subTest(name):
                self.assertEqual(self.field(name), expected)
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
        # From the libraries the programs link (dpkg-shlibdeps), and the voices;
        # "*" stands for a version in the package name.
        for package in ("libc6", "libqt6widgets6", "libqt6printsupport6", "libespeak-ng1", "libicu*",
                        "libspeechd2", "libpulse0", "espeak-ng-data"):
            with self.subTest(depends=package):
                self.assertTrue(any(d == package or package.endswith("*") and d.startswith(package[:-1])
                                    for d in depends), depends)
        recommends = self.field("Recommends")
        for package in ("speech-dispatcher", "poppler-utils", "pandoc | libreoffice-writer"):
            with self.subTest(recommends=package):
                self.assertIn(package, recommends)
        # Found through $ORIGIN: no maintainer script runs ldconfig, none is needed.
        members = subprocess.run(["dpkg-deb", "-I", self.deb], capture_output=True, text=True,
                                 check=True).stdout
        self.assertEqual(set(re.findall(r"^\s+\d+ bytes,\s+\d+ lines\s+\*?\s*(\S+)", members, re.M)),
                         {"control", "md5sums", "conffiles"})
        conffiles = subprocess.run(["dpkg-deb", "-I", self.deb, "conffiles"], capture_output=True,
                                   text=True, check=True).stdout.split()
        self.assertEqual(conffiles, ["/etc/brltty/Text/it-it-comp6-grc.ttb"])

    def test_file_list(self):
        listing = subprocess.run(["dpkg-deb", "-c", self.deb], capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        entries = {}
        for line in listing:
            parts = line.split(None, 5)
            name = parts[5]
            target = None
            if " -> " in name:
                name, target = name.split(" -> ")
            if not name.endswith("/"):
                entries[name.removeprefix("./")] = (parts[0], target)
        self.assertEqual(set(entries), set(LAYOUT))
        for relative, kind in LAYOUT.items():
            with self.subTest(relative):
                mode, target = entries[relative]
                if kind.startswith("link:"):
                    self.assertEqual((mode[0], target), ("l", kind[5:]))
                elif kind == "program":
                    self.assertEqual(mode, "-rwxr-xr-x")
                elif kind == "file":
                    self.assertEqual(mode, "-rw-r--r--")

    def test_lintian_finds_no_error_and_no_warning(self):
        need("lintian")
        r = subprocess.run(["lintian", "-EvIL", "+pedantic", "--tag-display-limit", "0", self.deb],
                           capture_output=True, text=True, timeout=600)
        tags = [line for line in r.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(tags, [], r.stdout + r.stderr)

    def test_unpacked_package_runs(self):
        root = os.path.join(self.temp.name, "unpacked")
        subprocess.run(["dpkg-deb", "-x", self.deb, root], check=True)
        r = subprocess.run([os.path.join(root, "usr/bin/punctilla"), "--version"], capture_output=True,
                           text=True, env=environment_without_display(), timeout=30)
        self.assertEqual(r.stdout, version_line() + "\n")
        converted = [subprocess.run([program, "--to-sixdot", "-", "-"], input=GREEK_TEXT.encode(),
                                    capture_output=True, timeout=30)
                     for program in (os.path.join(root, "usr/bin/punctilla-convert"),
                                     os.path.join(BUILD, "punctilla-convert"))]
        self.assertEqual((converted[0].returncode, converted[0].stderr), (0, b""))
        self.assertEqual(converted[0].stdout, converted[1].stdout)
