#!/usr/bin/env python3
"""Writes the DXF files that the reader tests load, with ezdxf as the
independent writer. Run from anywhere: python3 make_fixtures.py
The same drawing goes out as R12 and as R2000 (handles, subclass markers,
owner groups); a small R2018 one holds UTF-8 texts. The tests expect exactly the values below."""
import os
import ezdxf
from ezdxf.enums import TextEntityAlignment

HERE = os.path.dirname(os.path.abspath(__file__))


def build(version):
    doc = ezdxf.new(version)
    doc.layers.new("WALLS", dxfattribs={"color": 1})
    doc.layers.new("FURNITURE", dxfattribs={"color": 3})
    doc.layers.new("TEXTS", dxfattribs={"color": 5})
    msp = doc.modelspace()

    msp.add_line((0, 0, 0), (10, 0, 0), dxfattribs={"layer": "WALLS"})
    msp.add_line((10, 0, 0), (10, 8, 2.5), dxfattribs={"layer": "WALLS", "color": 2})
    msp.add_circle((5, 4, 0), 1.5, dxfattribs={"layer": "FURNITURE"})
    msp.add_arc((2, 2, 0), 3, 45, 170, dxfattribs={"layer": "FURNITURE", "color": 4})
    msp.add_polyline2d([(0, 0), (4, 0), (4, 3), (0, 3)], close=True, dxfattribs={"layer": "WALLS"})
    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)], dxfattribs={"layer": "WALLS"})
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)], dxfattribs={"layer": "FURNITURE"})
    msp.add_3dface([(0, 0, 1), (1, 0, 1), (0, 1, 1)], dxfattribs={"layer": "FURNITURE"})

    pf = msp.add_polyface(dxfattribs={"layer": "FURNITURE"})
    pf.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    pf.append_face([(0, 0, 0), (1, 0, 0), (0.5, 0.5, 1)])

    mesh = msp.add_polymesh(size=(2, 3), dxfattribs={"layer": "FURNITURE"})
    for m in range(2):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (m, n, m * n))

    chair = doc.blocks.new(name="CHAIR", base_point=(1, 1, 0))
    chair.add_line((0, 0), (2, 0))
    chair.add_circle((1, 1), 0.5)
    chair.add_attdef("NUMBER", (0, -1), dxfattribs={"height": 0.25, "prompt": "Nummer?"})
    # a block whose insert of CHAIR is read before CHAIR would be known
    # in ENTITIES, but here it is nested in BLOCKS
    doc.blocks.new(name="DESK").add_line((0, 0), (1, 0))

    msp.add_blockref("CHAIR", (5, 5), dxfattribs={"layer": "FURNITURE", "xscale": 2, "yscale": 2,
                                                  "rotation": 90})
    ref = msp.add_blockref("CHAIR", (8, 1), dxfattribs={"layer": "FURNITURE"})
    ref.add_attrib("NUMBER", "17", (8, 0), dxfattribs={"height": 0.25})
    msp.add_blockref("MISSING", (0, 0), dxfattribs={"layer": "FURNITURE"})

    msp.add_text("Wand", dxfattribs={"layer": "TEXTS", "height": 2.5}).set_placement((1, 2))
    msp.add_text("Mitte", dxfattribs={"layer": "TEXTS", "height": 1}).set_placement(
        (6, 2), align=TextEntityAlignment.CENTER)
    msp.add_point((3, 3, 3), dxfattribs={"layer": "0"})
    # entities the reader passes over
    if version != "R12":
        msp.add_lwpolyline([(0, 0), (1, 1)], dxfattribs={"layer": "SKIPPED"})
        msp.add_mtext("passed over", dxfattribs={"layer": "SKIPPED"})
    else:
        msp.add_shape("X", (0, 0), dxfattribs={"layer": "SKIPPED"})

    # ezdxf copies the model space's extents into the header on saving
    msp.dxf.extmin = (-1.5, -2.25, 0)
    msp.dxf.extmax = (12, 10.5, 3)
    return doc


def build_utf8():
    """A drawing of 2007 and later: its file holds UTF-8. Texts within and
    beyond cp1252, in a layer name, a block name, a text and an attribute."""
    doc = ezdxf.new("R2018")
    doc.layers.new("Büro", dxfattribs={"color": 3})
    msp = doc.modelspace()
    msp.add_text("Übersicht", dxfattribs={"layer": "Büro", "height": 1}).set_placement((1, 1))
    msp.add_text("Ω-Maß 20 €", dxfattribs={"layer": "Büro", "height": 1}).set_placement((1, 3))
    block = doc.blocks.new(name="Stühle")
    block.add_line((0, 0), (1, 0))
    block.add_attdef("Größe", (0, -1), dxfattribs={"height": 0.25, "prompt": "Größe?"})
    msp.add_blockref("Stühle", (4, 4), dxfattribs={"layer": "Büro"})
    msp.dxf.extmin = (0, 0, 0)
    msp.dxf.extmax = (10, 10, 0)
    return doc


def build_unset_extents():
    """A room of 4 x 3 m drawn in millimetres, 1 m from the origin, with a
    table inserted turned and scaled; the header keeps the extents
    ezdxf writes when nobody set them (1e+20 and -1e+20)."""
    doc = ezdxf.new("R2000")
    doc.layers.new("Grundriss", dxfattribs={"color": 1})
    msp = doc.modelspace()
    pts = [(1000, 1000), (5000, 1000), (5000, 4000), (1000, 4000)]
    for a, b in zip(pts, pts[1:] + pts[:1]):
        msp.add_line(a, b, dxfattribs={"layer": "Grundriss"})
    block = doc.blocks.new(name="Tisch")
    block.add_line((0, 0), (400, 0))
    block.add_line((400, 0), (400, 800))
    msp.add_blockref("Tisch", (2000, 2000), dxfattribs={"layer": "Grundriss", "rotation": 90, "xscale": 2, "yscale": 2})
    return doc


if __name__ == "__main__":
    for version, name in (("R12", "ezdxf_r12.dxf"), ("R2000", "ezdxf_r2000.dxf")):
        build(version).saveas(os.path.join(HERE, name))
    build_utf8().saveas(os.path.join(HERE, "ezdxf_r2018_utf8.dxf"))
    build_unset_extents().saveas(os.path.join(HERE, "ezdxf_unset_extents.dxf"))
