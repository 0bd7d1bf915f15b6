#!/usr/bin/env python3
"""Compares the header extents of a DXF file with the extents ezdxf
measures from its model space (x and y). Exit code 0: they agree; 1: they
differ (both printed); 77: ezdxf is not installed."""
import sys

try:
    import ezdxf
    from ezdxf import bbox
except ImportError:
    sys.exit(77)

doc = ezdxf.readfile(sys.argv[1])
header_min = doc.header.get("$EXTMIN", (0, 0, 0))
header_max = doc.header.get("$EXTMAX", (0, 0, 0))
measured = bbox.extents(doc.modelspace())
print("header:", tuple(header_min), tuple(header_max))
print("measured:", tuple(measured.extmin), tuple(measured.extmax))
size = max(measured.size.x, measured.size.y, 1e-9)
ok = all(abs(a - b) <= 1e-6 * size for a, b in zip(
    (header_min[0], header_min[1], header_max[0], header_max[1]),
    (measured.extmin.x, measured.extmin.y, measured.extmax.x, measured.extmax.y)))
sys.exit(0 if ok else 1)
