#!/usr/bin/python3
"""The desktop program driven as a screen reader drives it: the real fotorake window under a virtual X
server with an accessibility bus, found and operated through AT-SPI alone. Each step is a function in
STEPS; a further step reads the window the same way and is appended there.

Run by ctest under xvfb-run and dbus-run-session, which give it the X server and the session bus:
    walkthrough.py FOTORAKE FOTORAKE_CLI
"""
import os
import pathlib
import random
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import gi

gi.require_version('Atspi', '2.0')
import pyatspi  # noqa: E402

WAIT = 20.0  # seconds any one state may take to appear on a busy machine
PICTURES = 6


class StepFailed(Exception):
    pass


def wait_for(what, probe, timeout=WAIT):
    """probe() until it returns something true; the AT-SPI tree changes in the program's own time."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except (gi.repository.GLib.Error, RuntimeError):
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise StepFailed(f'timed out waiting for {what}')
        time.sleep(0.05)


# --- the site: a gallery page of noisy PNG pictures, served slowly, and a picture link that leads nowhere


def png(width, height, seed):
    rows = random.Random(seed)
    raw = b''.join(b'\0' + bytes(rows.getrandbits(8) for _ in range(width * 3)) for _ in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class SlowGallery:
    def __init__(self, folder):
        root = folder / 'site'
        root.mkdir()
        links = ''
        for n in range(PICTURES):
            (root / f'picture{n}.png').write_bytes(png(160, 120, n))
            links += f'<p><a href="picture{n}.png"><img src="picture{n}.png" alt="picture {n}"></a></p>\n'
        links += '<p><img src="missing.png" alt="gone"></p>\n'
        (root / 'index.html').write_text(f'<html><head><title>Gallery</title></head><body>\n{links}</body></html>\n')
        self.port = free_port()
        prefix = folder / 'nginx'
        (prefix / 'temp').mkdir(parents=True)
        temps = ''.join(f'    {t}_temp_path {prefix}/temp/{t};\n' for t in ('client_body', 'proxy', 'fastcgi',
                                                                             'uwsgi', 'scgi'))
        # 24 KB/s: each picture takes a couple of seconds, so a run is caught at work.
        (prefix / 'nginx.conf').write_text(
            f'daemon off;\nmaster_process off;\nworker_processes 1;\npid {prefix}/nginx.pid;\n'
            f'error_log {prefix}/error.log warn;\nevents {{ worker_connections 64; }}\n'
            f'http {{\n    access_log off;\n    include /etc/nginx/mime.types;\n{temps}'
            f'    server {{\n        listen 127.0.0.1:{self.port};\n        root {root};\n'
            f'        limit_rate 24k;\n    }}\n}}\n')
        self.process = subprocess.Popen(['/usr/sbin/nginx', '-p', str(prefix), '-c', str(prefix / 'nginx.conf'),
                                         '-e', str(prefix / 'error.log')])
        wait_for('nginx to listen', lambda: self.accepts(), 10)
        self.start = f'http://127.0.0.1:{self.port}/index.html'

    def accepts(self):
        with socket.socket() as s:
            return s.connect_ex(('127.0.0.1', self.port)) == 0

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


# --- the window, read through AT-SPI


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except gi.repository.GLib.Error:
        return []


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except gi.repository.GLib.Error:
        return False


def find_all(node, role=None, name=None, only_showing=True):
    """Depth-first: every descendant with this role and accessible name (None matches any)."""
    found = []
    stack = [node]
    while stack:
        current = stack.pop()
        for child in reversed(children(current)):
            if child is None or (only_showing and not showing(child)):
                continue
            if (role is None or child.getRole() == role) and (name is None or child.name == name):
                found.append(child)
            stack.append(child)
    return found


def find(node, role=None, name=None, what=None, timeout=WAIT):
    return wait_for(what or f'{role} "{name}"', lambda: next(iter(find_all(node, role, name)), None), timeout)


def text_of(node):
    """The text a control shows: its own, or that of the field inside it (a number field with its arrows)."""
    for candidate in [node] + find_all(node, only_showing=False):
        try:
            interface = candidate.queryText()
        except NotImplementedError:
            continue
        return interface.getText(0, interface.characterCount)
    raise StepFailed(f'"{node.name}" shows no text')


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def press(node):
    """Does a control's first action (press, toggle, click) as a screen reader's user asks for it. A control
    that opens a modal dialog answers only once the dialog closes: the call's timeout is not a failure,
    the dialog is looked for next."""
    try:
        node.queryAction().doAction(0)
    except gi.repository.GLib.Error:
        pass


MODIFIER_MASKS = {'Shift': 1, 'Control': 4, 'Alt': 8}
KEYSYMS = {'Escape': 0xff1b, 'Return': 0xff0d, 'Right': 0xff53, 'Left': 0xff51, 'Home': 0xff50, 'End': 0xff57,
           'F1': 0xffbe, 'F5': 0xffc2}


def key(name, *modifiers):
    """Types a key on the X server's keyboard, as the user's hands would: the focused window gets it."""
    mask = sum(MODIFIER_MASKS[m] for m in modifiers)
    if mask:
        pyatspi.Registry.generateKeyboardEvent(mask, None, pyatspi.KEY_LOCKMODIFIERS)
    keysym = KEYSYMS[name] if name in KEYSYMS else ord(name)
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    if mask:
        pyatspi.Registry.generateKeyboardEvent(mask, None, pyatspi.KEY_UNLOCKMODIFIERS)


def dump(node, depth=0, limit=12):
    """The tree under a node, one line each: what a failure shows so that its reader sees the window."""
    lines = []
    for child in children(node):
        if child is None or not showing(child):
            continue
        try:
            extra = f' [{child.description}]' if child.description else ''
            lines.append(f'{"  " * depth}{child.getRoleName()} "{child.name}"{extra}')
        except gi.repository.GLib.Error:
            continue
        if depth < limit:
            lines += dump(child, depth + 1, limit)
    return lines


def gone(node):
    """True once a window has closed: it is no longer showing, or no longer there at all."""
    try:
        return not node.getState().contains(pyatspi.STATE_SHOWING) or node.getIndexInParent() < 0
    except gi.repository.GLib.Error:
        return True


def run(command, env):
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise StepFailed(f'{command} failed: {done.stderr}')
    return done.stdout


class Session:
    """The program with a project of one task over the slow gallery, and its accessible tree."""

    def __init__(self, gui, cli, folder):
        self.folder = folder
        self.env = dict(os.environ, XDG_CONFIG_HOME=str(folder / 'config'),
                        XDG_DATA_HOME=str(folder / 'data'), XDG_RUNTIME_DIR=str(folder / 'runtime'),
                        QT_QPA_PLATFORM='xcb', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_ACCESSIBILITY='1')
        for name in ('config', 'data', 'runtime'):
            (folder / name).mkdir(mode=0o700)
        self.site = SlowGallery(folder)
        self.process = None
        # A pause of one second shows in the wizard as the system option; two pictures a page give the
        # list pages to sort across.
        run([cli, 'options', 'DOWNLOAD/DELAY=1', 'DOWNLOAD/THREAD=2', 'BROWSER/PICPERPAGE=2'], self.env)
        self.project = folder / 'Gallery.FRP'
        run([cli, 'new', str(self.project)], self.env)
        run([cli, 'task', 'add', str(self.project), self.site.start], self.env)
        self.process = subprocess.Popen([gui, str(self.project)], env=self.env)
        try:
            self.app = wait_for('the program on the accessibility bus', self.find_app, 30)
            self.main = find(self.app, pyatspi.ROLE_FRAME, what='the main window', timeout=30)
        except StepFailed:
            self.close()
            raise

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is not None and app.name.lower() == 'fotorake':
                return app
        return None

    def window(self, role, name, timeout=WAIT):
        """A top-level window or dialog of the program that has come up."""
        def probe():
            for top in children(self.app):
                if top is not None and role in (None, top.getRole()) and top.name == name and showing(top):
                    return top
                for inner in find_all(top, role, name):
                    return inner
            return None
        return wait_for(f'window "{name}"', probe, timeout)

    def menu_item(self, *path):
        """A menu command by its menu path, as a screen reader lists it ("Task", "Start")."""
        bar = find(self.main, pyatspi.ROLE_MENU_BAR, what='the menu bar')
        node = bar
        for name in path:
            node = wait_for(f'menu item "{name}"', lambda n=node, t=name: next(
                (c for c in find_all(n, None, t, only_showing=False)
                 if c.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_CHECK_MENU_ITEM,
                                    pyatspi.ROLE_RADIO_MENU_ITEM)), None))
        return node

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.site.stop()


# --- the steps, in the order a newcomer meets them


def new_task_wizard_has_safe_defaults(s):
    press(find(s.main, pyatspi.ROLE_PUSH_BUTTON, 'New Task'))
    wizard = s.window(pyatspi.ROLE_DIALOG, 'New task dialog')
    pause = find(wizard, pyatspi.ROLE_TEXT, 'Pause between requests (0~999):', 'the pause between requests')
    if text_of(pause) != '1':
        raise StepFailed(f'the wizard shows a pause of "{text_of(pause)}", the system option is 1')
    # The other pages of the wizard are read where they wait, unshown, as a screen reader's review does.
    radios = [r for r in find_all(wizard, only_showing=False) if r.getRole() == pyatspi.ROLE_RADIO_BUTTON]
    chosen = {(r.parent.name, r.name) for r in radios if checked(r)}
    expected = {('Followed links - Levels', 'This page and'), ('Followed page links - location', 'Within current site')}
    if not expected <= chosen:
        raise StepFailed(f'chosen: {chosen}, expected at least {expected}')
    count = next((c for c in find_all(wizard, pyatspi.ROLE_TEXT, 'level(s)', only_showing=False)), None)
    if count is None:
        raise StepFailed('no level count field')
    if text_of(count) != '3':
        raise StepFailed(f'the level count is {text_of(count)}, not 3')
    key('Escape')
    wait_for('Escape to close the wizard', lambda: gone(wizard))


def escape_closes_options(s):
    press(find(s.main, pyatspi.ROLE_PUSH_BUTTON, 'Options'))
    options = s.window(pyatspi.ROLE_DIALOG, 'System options')
    key('Escape')
    wait_for('Escape to close the options', lambda: gone(options))


def help_opens_with_contents(s):
    press(s.menu_item('Help', 'Contents'))
    help_window = s.window(None, 'Fotorake Help')
    contents = find(help_window, None, 'Contents', 'the contents')
    wait_for('entries in the contents', lambda: len(find_all(contents, pyatspi.ROLE_TABLE_CELL)) +
             len(find_all(contents, pyatspi.ROLE_TREE_ITEM)) + len(find_all(contents, pyatspi.ROLE_LIST_ITEM)) > 2)
    key('Escape')
    wait_for('Escape to close the help', lambda: gone(help_window))


STEPS = [
    new_task_wizard_has_safe_defaults,
    escape_closes_options,
    help_opens_with_contents,
]


def main():
    gui, cli = sys.argv[1], sys.argv[2]
    only = sys.argv[3:]
    failed = []
    with tempfile.TemporaryDirectory(prefix='fotorake-walkthrough-') as temporary:
        session = Session(gui, cli, pathlib.Path(temporary))
        try:
            for step in STEPS:
                if only and step.__name__ not in only:
                    continue
                began = time.monotonic()
                try:
                    step(session)
                    print(f'PASS {step.__name__} ({time.monotonic() - began:.1f} s)', flush=True)
                except StepFailed as failure:
                    print(f'FAIL {step.__name__}: {failure}', flush=True)
                    print('\n'.join(dump(session.app)), flush=True)
                    failed.append(step.__name__)
                    break  # later steps build on the window this one leaves
        finally:
            session.close()
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
