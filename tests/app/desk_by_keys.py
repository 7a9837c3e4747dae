#!/usr/bin/python3
"""The front desk by keys alone, as a screen reader hears it.

Runs the real program under a private X server (Xvfb) and a private D-Bus
session with the AT-SPI accessibility bus (the bus Orca listens to), and
drives it by key presses alone (xdotool). It learns where the keyboard is
only from what the bus reports: the control that got the focus, its name and
its role. Never a coordinate, never a look into the program.

It logs in as admin (empty password) on a fresh data folder, writes one
receipt from the student's number to the print preview, then opens every work
window from the navigation bar. Every focus stop on the way must have a name
and a role a screen reader can speak. The key presses are counted and
printed; README keeps the counts.

    desk_by_keys.py PROGRAM [--verbose] [--pause=SECONDS] [--receipt-only]

--pause waits after every key press (for a screen reader listening along,
which falls behind a test that presses on at once); --receipt-only stops
after the receipt.

It starts its own Xvfb and D-Bus session (dbus-run-session, xvfb-run), so it
needs no display. Exit status 0 passed, 1 failed, 77 skipped because a tool
is missing (python3-pyatspi, at-spi2-core, dbus, xvfb, xauth, xdotool;
`scripts/install-deps --test` installs them); with CI=true a missing tool
fails instead.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

SKIP = 77
INNER = "--inside-session"

# Roles a screen reader cannot make sense of when the keyboard lands on them.
UNREADABLE_ROLES = {"", "unknown", "invalid", "filler", "panel", "redundant object", "window",
                    "scroll pane", "viewport", "layered pane", "internal frame"}

# The navigation bar: each title, its entries in order, and for an entry that
# opens a work window the caption of that window's tab.
NAVIGATION = [
    ("打印收据", [("打印收据", "打印收据"), ("打印设置", "打印设置"), ("打印模板", "修改收据模板")]),
    ("基础数据", [("收据编号", "收据编号"), ("学校信息", "学校信息"), ("专业课程", "专业课程"),
              ("专业教师", "专业教师"), ("课程项目", "课程项目"), ("课程单位", "课程单位"),
              ("学习时间", "学习时间"), ("学生档案", "学生档案"), ("付款方式", "付款方式"),
              ("会计", "会计"), ("复核", "复核"), ("出纳", "出纳"), ("备注", "备注"),
              ("登录用户", "登录用户")]),
    ("数据统计", [("收据统计", "收据统计"), ("销量统计", "销量统计"), ("日结", "日结")]),
    # Backup, restore and the checks do their work at once (a file dialog, a
    # message); the test passes over them and opens the two windows.
    ("数据库", [("备份数据库", None), ("还原数据库", None), ("打开备份目录", None),
             ("操作日志", "操作日志"), ("检查操作日志", None), ("已删除收据", "已删除收据")]),
]

# The receipt: the student's number, the item's code, the quantity.
STUDENT_NO, STUDENT_NAME = "1001", "张三"
ITEM_CODE, ITEM_NAME = "yw", "语文"
QUANTITY = "2"


class Failure(Exception):
    pass


def tools_missing():
    missing = []
    for tool in ("dbus-run-session", "xvfb-run", "xauth", "xdotool"):
        if not shutil.which(tool):
            missing.append(tool)
    if not any(os.path.exists(p) for p in ("/usr/libexec/at-spi-bus-launcher",
                                           "/usr/lib/at-spi2-core/at-spi-bus-launcher")):
        missing.append("at-spi2-core")
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi")
    return missing


def outer(argv):
    """Checks the tools and runs the test inside its own X server and D-Bus session."""
    missing = tools_missing()
    if missing:
        print("desk_by_keys: 缺少 " + ", ".join(missing) +
              "（scripts/install-deps --test 安装它们）", file=sys.stderr)
        return 1 if os.environ.get("CI") == "true" else SKIP
    program = argv[0]
    if not os.access(program, os.X_OK):
        print(f"desk_by_keys: 程序 {program} 不存在或不能执行", file=sys.stderr)
        return 1
    # The session bus inside the X server, so that the accessibility bus it
    # starts knows the display.
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1366x768x24 -nolisten tcp", "dbus-run-session", "--",
           sys.executable, os.path.abspath(__file__), INNER] + argv
    try:
        return subprocess.run(cmd, timeout=600).returncode
    except subprocess.TimeoutExpired:
        print("desk_by_keys: the test did not finish within 600 s", file=sys.stderr)
        return 1


class Stop:
    """Where the keyboard landed, as the bus told it."""

    def __init__(self, name, role, window):
        self.name, self.role, self.window = name, role, window

    def __repr__(self):
        return f"«{self.name}» ({self.role}) in «{self.window}»"


class Desk:
    """The program under test, its bus and its keyboard."""

    def __init__(self, program, verbose, pause=0.0):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.ctx = GLib.MainContext.default()
        self.verbose = verbose
        self.pause = pause
        self.data = tempfile.mkdtemp(prefix="vesmor-desk-")
        self.home = tempfile.mkdtemp(prefix="vesmor-home-")
        self.stops = []        # every focus stop heard
        self.problems = []     # focus stops a screen reader could not speak
        self.keys = 0          # key presses sent
        self.vanished = 0      # focus stops gone before they could be read
        self.program = program
        self.proc = None
        self.pid = None
        pyatspi.Registry.registerEventListener(self._heard, "object:state-changed:focused")

    # ---- the program ------------------------------------------------------

    def start(self):
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_ACCESSIBILITY": "1",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "LANG": "zh_CN.UTF-8",
        })
        env.pop("QT_QPA_PLATFORMTHEME", None)
        # Under the sanitizers: libxcb hands Qt's xcb thread strings that are
        # not NUL-terminated and Qt copies them with strndup, which the strict
        # string checks take for an overflow. That is the platform's code, not
        # ours; everything else stays checked.
        if env.get("ASAN_OPTIONS"):
            env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        self.log = open(os.path.join(self.data, "..", os.path.basename(self.data) + ".log"), "w")
        self.proc = subprocess.Popen([self.program, "--data", self.data], env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.proc.pid

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.data, ignore_errors=True)
        shutil.rmtree(self.home, ignore_errors=True)

    def log_tail(self):
        try:
            self.log.flush()
            with open(self.log.name, encoding="utf-8", errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    # ---- the bus ----------------------------------------------------------

    def _window_of(self, acc):
        try:
            node = acc
            for _ in range(60):
                parent = node.parent
                if parent is None or parent.getRoleName() == "application":
                    return node.name or ""
                node = parent
        except Exception:
            pass
        return ""

    def _heard(self, event):
        if event.detail1 != 1:
            return
        acc = event.source
        try:
            if acc.get_process_id() != self.pid:
                return
            name = (acc.name or "").strip()
            role = acc.getRoleName()
        except Exception:
            # The object went before it could be read (a pick list's row
            # replaced by the next key's search): nothing stays to be heard.
            self.vanished += 1
            return
        stop = Stop(name, role, self._window_of(acc))
        self.stops.append(stop)
        if self.verbose:
            print(f"  focus {stop}", flush=True)
        if not name or role in UNREADABLE_ROLES:
            self.problems.append(stop)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.ctx.pending():
                self.ctx.iteration(False)
            time.sleep(0.01)

    @property
    def focus(self):
        return self.stops[-1] if self.stops else None

    def wait_focus(self, what, check, since, timeout=15):
        """Waits until a focus stop heard after `since` passes `check`."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            while self.ctx.pending():
                self.ctx.iteration(False)
            for stop in self.stops[since:]:
                if check(stop):
                    return stop
            if self.proc.poll() is not None:
                raise Failure(f"the program ended (status {self.proc.returncode}) while waiting "
                              f"for {what}\n{self.log_tail()}")
            time.sleep(0.02)
        heard = ", ".join(map(repr, self.stops[since:])) or "nothing"
        raise Failure(f"waited {timeout} s for {what}; the bus reported {heard}")

    def strip_captions(self):
        """The captions of the tabs on the strip of open windows, read from the bus."""
        # The strip is the page tab list on screen (the work area keeps a
        # hidden one of its own).
        showing = self.pyatspi.STATE_SHOWING
        strip = self._find(self._application(), lambda a: a.getRoleName() == "page tab list" and
                           a.getState().contains(showing))
        if strip is None:
            return []
        children = (strip.getChildAtIndex(i) for i in range(strip.childCount))
        return [c.name for c in children if c is not None and c.getRoleName() == "page tab"]

    def focused_now(self):
        """The names of every object the bus reports in the state focused."""
        found = []
        focused = self.pyatspi.STATE_FOCUSED

        def walk(node, depth):
            if node is None or depth > 40:
                return
            try:
                if node.getState().contains(focused):
                    found.append(node.name)
                if node.getRoleName() in ("table", "tree table", "list", "tree"):
                    return
                for i in range(node.childCount):
                    walk(node.getChildAtIndex(i), depth + 1)
            except Exception:
                return
        walk(self._application(), 0)
        return found

    def _application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        raise Failure("the program is not on the accessibility bus")

    def _find(self, node, check, depth=0):
        # Item views list every cell; what is looked for is never inside one.
        if node is None or depth > 40:
            return None
        try:
            if check(node):
                return node
            if node.getRoleName() in ("table", "tree table", "list", "tree", "combo box"):
                return None
            for i in range(node.childCount):
                found = self._find(node.getChildAtIndex(i), check, depth + 1)
                if found is not None:
                    return found
        except Exception:
            return None
        return None

    # ---- the keyboard -----------------------------------------------------

    def key(self, name):
        """One key press (a chord such as alt+a is one press)."""
        self.keys += 1
        if self.verbose:
            print(f"key {name}", flush=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        if self.pause:
            self.pump(self.pause)

    def type(self, text):
        """Types text, one key press a character."""
        self.keys += len(text)
        if self.verbose:
            print(f"type {text}", flush=True)
        subprocess.run(["xdotool", "type", "--delay", str(int(self.pause * 1000) or 80), text],
                       check=True)
        if self.pause:
            self.pump(self.pause)

    def press(self, name, what, check, timeout=15):
        since = len(self.stops)
        self.key(name)
        return self.wait_focus(what, check, since, timeout)

    def tab_to(self, name, most=12):
        """Tab until the keyboard is on the control named `name`."""
        for _ in range(most):
            if self.focus and self.focus.name == name:
                return
            self.press("Tab", "the focus to move on Tab", lambda s: True)
        if not (self.focus and self.focus.name == name):
            raise Failure(f"{most} Tabs did not reach «{name}»; the focus is on {self.focus}")


def named(name, roles=None):
    return lambda s: s.name == name and (roles is None or s.role in roles)


def log_in(desk):
    desk.start()
    since = 0
    desk.wait_focus("the login window's password box", named("密码", ("password text", "text")),
                    since, timeout=90)
    # The fixtures of the receipt, written into the program's own database
    # (the login window stands, so the tables are there).
    db = sqlite3.connect(os.path.join(desk.data, "Data.mdb"), timeout=30)
    with db:
        db.execute("insert into tb_Student (StudentCardNo, StudentName, Phone, QQ, IDcard, Addr, "
                   "Sex) values (?, ?, '', '', '', '', '')", (STUDENT_NO, STUDENT_NAME))
        db.execute("insert into tb_Product (Code, Name, Unit, Price, Remark) "
                   "values (?, ?, '课时', 150, '')", (ITEM_CODE.upper(), ITEM_NAME))
    db.close()
    # admin has no password: Enter logs in, and the keyboard starts on the
    # first navigation title.
    desk.press("Return", "the first navigation title after the login",
               named(NAVIGATION[0][0]), timeout=30)
    # Whoever asks the bus what has the keyboard hears the title alone (the
    # work area's hidden tab "默认" once answered too).
    focused = desk.focused_now()
    if focused != [NAVIGATION[0][0]]:
        raise Failure(f"after the login the bus names {focused} as focused, not only "
                      f"«{NAVIGATION[0][0]}»")


def receipt(desk):
    """One receipt, from the student's number to the print preview."""
    desk.press("Return", "the entries of 打印收据", named("打印收据", ("list item",)))
    desk.press("Return", "the receipt window's student number box",
               lambda s: "学生编号" in s.name and s.role == "text")
    start = desk.keys
    typed = 0
    # The number finds the student; Enter goes on to the first item.
    desk.type(STUDENT_NO)
    typed += len(STUDENT_NO)
    desk.press("Return", "the first item cell of the receipt's lines",
               lambda s: s.role == "table cell" and "课程项目" in s.name)
    # The code lists the items in the pick list: its row is heard.
    since = len(desk.stops)
    desk.type(ITEM_CODE)
    typed += len(ITEM_CODE)
    desk.wait_focus("the pick list's row of " + ITEM_NAME,
                    lambda s: s.role == "table cell" and ITEM_NAME in s.name, since)
    # Enter takes it and goes on to the quantity.
    desk.press("Return", "the quantity cell",
               lambda s: s.role == "table cell" and "数量" in s.name)
    desk.type(QUANTITY)
    typed += len(QUANTITY)
    # Alt+A stores the receipt; the keyboard goes back to the student number.
    desk.press("alt+a", "the student number box after 添加收据",
               lambda s: "学生编号" in s.name and s.role == "text")
    # Alt+V previews the receipt just stored (the list selects it).
    desk.press("alt+v", "the print preview", lambda s: s.window.startswith("打印预览"),
               timeout=30)
    count = desk.keys - start
    desk.press("Escape", "the receipt window after the preview closed",
               lambda s: not s.window.startswith("打印预览"))
    return count, typed


def all_windows(desk):
    """Opens every work window the navigation bar leads to."""
    opened = []
    start = desk.keys
    # From the receipt window back to the navigation: F6 moves between the
    # navigation bar and the work area.
    desk.press("F6", "the navigation entries after F6", lambda s: s.role == "list item")
    for index, (title, entries) in enumerate(NAVIGATION):
        if index > 0:
            # The open panel's entries come right after its title; Tab leads on
            # to the next title.
            desk.tab_to(title)
            desk.press("Return", f"the first entry of {title}", named(entries[0][0], ("list item",)))
        for i, (entry, caption) in enumerate(entries):
            if desk.focus.name != entry:
                desk.press("Down", f"the entry {entry}", named(entry, ("list item",)))
            if caption is None:
                continue
            since = len(desk.stops)
            desk.key("Return")
            # The keyboard goes into the window just opened.
            desk.wait_focus(f"a control of the window {caption}",
                            lambda s: s.role != "list item", since)
            captions = desk.strip_captions()
            if caption not in captions:
                raise Failure(f"Enter on «{entry}» opened no tab «{caption}»; the strip holds "
                              f"{captions}")
            opened.append(caption)
            desk.press("F6", f"the entry {entry} after F6", named(entry, ("list item",)))
    return opened, desk.keys - start


def inner(argv):
    verbose = "--verbose" in argv
    pause = 0.0
    for a in argv:
        if a.startswith("--pause="):
            pause = float(a.split("=", 1)[1])
    receipt_only = "--receipt-only" in argv
    program = [a for a in argv if not a.startswith("--")][0]
    desk = Desk(program, verbose, pause)
    windows, window_keys = [], 0
    try:
        log_in(desk)
        receipt_keys, typed = receipt(desk)
        if not receipt_only:
            windows, window_keys = all_windows(desk)
    except Failure as e:
        print(f"desk_by_keys: FAIL: {e}", file=sys.stderr)
        return 1
    finally:
        desk.stop()
    print(f"desk_by_keys: one receipt from the student's number to the print preview: "
          f"{receipt_keys} key presses, {typed} of them typed characters "
          f"(aim: at most {typed + 10})")
    print(f"desk_by_keys: {len(windows)} work windows opened from the navigation bar with "
          f"{window_keys} key presses: {' '.join(windows)}")
    print(f"desk_by_keys: {len(desk.stops)} focus stops heard, {desk.keys} key presses in all")
    failed = False
    if desk.problems:
        print("desk_by_keys: FAIL: focus stops a screen reader cannot speak:\n  " +
              "\n  ".join(map(repr, desk.problems)), file=sys.stderr)
        failed = True
    if receipt_keys > typed + 10:
        print(f"desk_by_keys: FAIL: the receipt took {receipt_keys} key presses, more than the "
              f"{typed} typed characters plus ten", file=sys.stderr)
        failed = True
    expected = [c for _, entries in NAVIGATION for _, c in entries if c]
    if not receipt_only and windows != expected:
        print(f"desk_by_keys: FAIL: opened {windows}, expected {expected}", file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    args = sys.argv[1:]
    if not args or args == [INNER]:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    if args[0] == INNER:
        sys.exit(inner(args[1:]))
    sys.exit(outer(args))
