#!/usr/bin/python3
"""Checks what the program's bundle files say, not only that they load.

    check_bundle_files.py plist <Info.plist> <Release.entitlements> <Debug.entitlements> <scheme> <identifier>
                                <resources folder> <architectures> <deployment target>
    check_bundle_files.py desktop <file.desktop> <scheme>
"""
import configparser
import os
import plistlib
import struct
import sys

SANDBOX = {
    "com.apple.security.app-sandbox",
    "com.apple.security.network.client",
    "com.apple.security.files.user-selected.read-write",
    "com.apple.security.files.downloads.read-write",
}
DEBUGGER = "com.apple.security.get-task-allow"

# The icon's images by type: the pixel size each must have. The system
# picks from these for the Dock, the Finder and the app switcher, 1x and 2x.
ICON_SIZES = {b"icp4": 16, b"icp5": 32, b"ic11": 32, b"ic12": 64, b"ic07": 128,
              b"ic13": 256, b"ic08": 256, b"ic14": 512, b"ic09": 512, b"ic10": 1024}


def load(path):
    with open(path, "rb") as f:
        return plistlib.load(f)


def check_icon(path):
    """A whole .icns: its length adds up, and each image is a PNG of its size."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"icns" and struct.unpack(">I", data[4:8])[0] == len(data), path
    found = {}
    at = 8
    while at < len(data):
        kind, length = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        image = data[at + 8:at + length]
        assert image[:8] == b"\x89PNG\r\n\x1a\n", kind
        width, height = struct.unpack(">II", image[16:24])
        found[kind] = (width, height)
        at += length
    assert at == len(data), "an image runs past the end"
    assert found == {k: (v, v) for k, v in ICON_SIZES.items()}, found


def check_plists(info_path, release_path, debug_path, scheme, identifier, resources, architectures, target):
    info = load(info_path)
    assert info["CFBundleIdentifier"] == identifier, info["CFBundleIdentifier"]
    assert info["CFBundleExecutable"] == "PlumarisRunner"
    assert info["CFBundleShortVersionString"] and info["CFBundleVersion"]
    assert "@" not in info["CFBundleShortVersionString"] + info["CFBundleVersion"], "unconfigured template"
    # An x86-64 program for macOS 10.15 on, as the build is set up and as
    # the bundle tells the system.
    assert architectures == "x86_64", architectures
    assert target == "10.15", target
    assert info["LSMinimumSystemVersion"] == target, info["LSMinimumSystemVersion"]
    check_icon(os.path.join(resources, info["CFBundleIconFile"] + ".icns"))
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
        check_plists(*sys.argv[2:10])
    else:
        check_desktop(*sys.argv[2:4])
    print("ok")
