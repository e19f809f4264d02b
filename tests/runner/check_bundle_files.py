#!/usr/bin/python3
"""Checks what the program's bundle files say, not only that they load.

    check_bundle_files.py plist <Info.plist> <Release.entitlements> <Debug.entitlements> <scheme> <identifier>
    check_bundle_files.py desktop <file.desktop> <scheme>
"""
import configparser
import plistlib
import sys

SANDBOX = {
    "com.apple.security.app-sandbox",
    "com.apple.security.network.client",
    "com.apple.security.files.user-selected.read-write",
    "com.apple.security.files.downloads.read-write",
}
DEBUGGER = "com.apple.security.get-task-allow"


def load(path):
    with open(path, "rb") as f:
        return plistlib.load(f)


def check_plists(info_path, release_path, debug_path, scheme, identifier):
    info = load(info_path)
    assert info["CFBundleIdentifier"] == identifier, info["CFBundleIdentifier"]
    assert info["CFBundleExecutable"] == "PlumarisRunner"
    assert info["CFBundleShortVersionString"] and info["CFBundleVersion"]
    assert "@" not in info["CFBundleShortVersionString"] + info["CFBundleVersion"], "unconfigured template"
    assert info["LSMinimumSystemVersion"] == "10.15"
    schemes = [s for t in info["CFBundleURLTypes"] for s in t["CFBundleURLSchemes"]]
    assert schemes == [scheme], schemes

    release = load(release_path)
    debug = load(debug_path)
    assert set(release) == SANDBOX, sorted(release)
    assert all(release[k] is True for k in SANDBOX)
    # The debugger may attach to a debug build only, never a shipped one.
    assert set(debug) == SANDBOX | {DEBUGGER}, sorted(debug)
    assert all(v is True for v in debug.values())


def check_desktop(path, scheme):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    desktop = entry["Desktop Entry"]
    assert desktop["Type"] == "Application"
    assert f"x-scheme-handler/{scheme}" in desktop["MimeType"].split(";"), desktop["MimeType"]
    # %u: the browser passes the link as the program's argument.
    assert desktop["Exec"].endswith("PlumarisRunner %u"), desktop["Exec"]


if __name__ == "__main__":
    if sys.argv[1] == "plist":
        check_plists(*sys.argv[2:7])
    else:
        check_desktop(*sys.argv[2:4])
    print("ok")
