#!/usr/bin/env python3
"""Loads a DXF file with ezdxf and runs its audit. Exit code 0: loaded,
no errors and nothing to mend; 1: errors or mends (printed); 77: ezdxf is
not installed."""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for error in auditor.errors:
    print("error:", error.message)
# what the audit had to mend is a fault of the file as well
for fix in auditor.fixes:
    print("fixed:", fix.message)
counts = {}
for e in doc.modelspace():
    counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
print("entities:", sorted(counts.items()))
print("blocks:", sorted(b.name for b in doc.blocks if not b.name.startswith("*")))
sys.exit(1 if auditor.has_errors or auditor.has_fixes else 0)
