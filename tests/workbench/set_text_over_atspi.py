#!/usr/bin/env python3
"""A value set over the accessibility bus, as a screen reader's or voice
control's "set text" sets it (AT-SPI EditableText.SetTextContents), is
answered exactly as typing is, in the classic window and the workbench.

Needs its own D-Bus session and X server (Qt speaks AT-SPI on X11):
    dbus-run-session -- xvfb-run -a python3 set_text_over_atspi.py DEMARRE DEMARRE_WORKBENCH
"""

import os
import subprocess
import sys
import tempfile
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
REGISTRY = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")


def accessibility_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    return dbus.bus.BusConnection(launcher.GetAddress(dbus_interface="org.a11y.Bus"))


class Node:
    def __init__(self, bus, ref):
        self.bus, self.ref = bus, (str(ref[0]), str(ref[1]))
        self.object = bus.get_object(*self.ref, introspect=False)

    def name(self):
        return str(self.object.Get(ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties"))

    def interfaces(self):
        return [str(i) for i in self.object.GetInterfaces(dbus_interface=ACCESSIBLE)]

    def children(self):
        return [Node(self.bus, ref) for ref in self.object.GetChildren(dbus_interface=ACCESSIBLE)]

    def text(self):
        return str(self.object.GetText(0, -1, dbus_interface="org.a11y.atspi.Text"))

    def set_text(self, text):
        return bool(self.object.SetTextContents(text, dbus_interface="org.a11y.atspi.EditableText"))

    def press(self):
        return bool(self.object.DoAction(0, dbus_interface="org.a11y.atspi.Action"))


def find(node, name, interface, depth=0):
    """The first control below `node` called `name` that offers `interface`."""
    if depth > 40:
        return None
    for child in node.children():
        try:
            if child.name() == name and "org.a11y.atspi." + interface in child.interfaces():
                return child
        except dbus.DBusException:
            continue
        found = find(child, name, interface, depth + 1)
        if found:
            return found
    return None


def wait_for(what, attempts=100):
    for _ in range(attempts):
        result = what()
        if result:
            return result
        time.sleep(0.1)
    return None


def application(bus, process):
    """The accessible application of `process`, once it has registered."""
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")

    def registered():
        for app in Node(bus, REGISTRY).children():
            try:
                owner = daemon.GetConnectionUnixProcessID(app.ref[0], dbus_interface="org.freedesktop.DBus")
                if int(owner) == process.pid:
                    return app
            except dbus.DBusException:
                pass
        return None
    return wait_for(registered)


def start(program, config):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_CONFIG_HOME=config)
    return subprocess.Popen([program], env=env)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def classic(bus, program, config):
    process = start(program, config)
    try:
        app = application(bus, process)
        check(app, "the classic window never registered on the accessibility bus")
        diameter = wait_for(lambda: find(app, "Diameter (mm)", "EditableText"))
        check(diameter, "no Diameter field on the bus")
        go = find(app, "Go", "Action")
        strike = find(app, "Strike (m/s)", "EditableText")
        check(go and strike, "no Go button or Strike field on the bus")
        check(diameter.set_text("75"), "SetTextContents was refused")
        check(diameter.text() == "75", "the Diameter field shows " + diameter.text())
        go.press()
        answer = wait_for(lambda: strike.text())
        check(answer and answer.startswith("1196.4"), "the strike after Go is %r, not 1196.4" % answer)
    finally:
        process.terminate()
        process.wait(10)


def workbench(bus, program, config):
    process = start(program, config)
    try:
        app = application(bus, process)
        check(app, "the workbench never registered on the accessibility bus")
        diameter = wait_for(lambda: find(app, "Diameter", "EditableText"))
        strike = find(app, "Strike velocity", "EditableText")
        check(diameter and strike, "no Diameter or Strike field on the bus")
        check(strike.text() == "973.836", "the strike at start is " + strike.text())
        check(diameter.set_text("75"), "SetTextContents was refused")
        answer = wait_for(lambda: strike.text() == "1196.4" and strike.text())
        check(answer == "1196.4", "the strike beside the new diameter is %r, not 1196.4" % strike.text())
    finally:
        process.terminate()
        process.wait(10)


def main():
    classic_program, workbench_program = sys.argv[1:3]
    bus = accessibility_bus()
    with tempfile.TemporaryDirectory() as config:
        for name, run, program in (("classic window", classic, classic_program),
                                   ("workbench", workbench, workbench_program)):
            try:
                run(bus, program, config)
                print("PASS: %s answers a value set over AT-SPI" % name)
            except AssertionError as fault:
                print("FAIL: %s: %s" % (name, fault))
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
