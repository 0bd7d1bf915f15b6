#!/usr/bin/env python3
"""Loads a DXF file with ezdxf and prints its code page and its names and
texts, one per line, sorted, with the "\\U+XXXX" escapes decoded.
Exit code 77: ezdxf is not installed."""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)

doc = ezdxf.readfile(sys.argv[1])
dec = ezdxf.decode_dxf_unicode
out = ["codepage " + doc.header.get("$DWGCODEPAGE", "")]
for layer in doc.layers:
    out.append("layer " + dec(layer.dxf.name))
for e in doc.modelspace():
    if e.dxftype() == "TEXT":
        out.append("text " + dec(e.dxf.text))
    elif e.dxftype() == "INSERT":
        out.append("insert " + dec(e.dxf.name))
for block in doc.blocks:
    if block.name.startswith("*"):
        continue
    out.append("block " + dec(block.name))
    for e in block:
        if e.dxftype() == "ATTDEF":
            out.append("attdef " + dec(e.dxf.tag) + " " + dec(e.dxf.prompt))
sys.stdout.buffer.write(("\n".join(sorted(out)) + "\n").encode("utf-8"))
