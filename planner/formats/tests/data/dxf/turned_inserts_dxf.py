#!/usr/bin/env python3
"""Writes turned_inserts.dxf with ezdxf: a block holding one line from
(0, 0) to (1, 0) and a text at its end, inserted four times with the rotations 0, 90, 180 and
-30 degrees. Prints where ezdxf puts each insert's line end, which the
planner's import test expects. Run: python3 turned_inserts_dxf.py"""
import os
import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
PLACES = [((2, 3, 0), 0), ((5, 3, 0), 90), ((8, 3, 0), 180), ((11, 3, 0.5), -30)]

doc = ezdxf.new("R12")
block = doc.blocks.new(name="Strich")
block.add_line((0, 0, 0), (1, 0, 0))
block.add_text("Ende", dxfattribs={"insert": (1, 0), "height": 0.1})
msp = doc.modelspace()
for at, rotation in PLACES:
    msp.add_blockref("Strich", at, dxfattribs={"rotation": rotation})
doc.saveas(os.path.join(HERE, "turned_inserts.dxf"))

for ref in msp.query("INSERT"):
    line, text = list(ref.virtual_entities())
    s, e = line.dxf.start, line.dxf.end
    print(f"rotation {ref.dxf.rotation:g}: start ({s.x:.6f}, {s.y:.6f}, {s.z:.6f}) end ({e.x:.6f}, {e.y:.6f}, {e.z:.6f}) text {text.dxf.insert}")
