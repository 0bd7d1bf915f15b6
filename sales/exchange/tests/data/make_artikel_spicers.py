#!/usr/bin/python3
# Writes artikel-spicers.xlsx (openpyxl) and artikel-spicers.xls (xlwt), the
# price list of a Spicers sheet that the article import's Excel page reads
# with its format "Spicers". Made once with Debian's python3-openpyxl 3.0.9
# and python3-xlwt 1.3.0 and committed:
#   /usr/bin/python3 make_artikel_spicers.py artikel-spicers.xlsx artikel-spicers.xls
# Columns of the Spicers layout: A number (also the match code), B text,
# C VAT key (2 = full rate), F group, G sales price, H purchase and list
# price, J quantity, K manufacturer's number, U info, W unit.
import sys
import openpyxl
import xlwt

head = ["Artikel", "Bezeichnung", "MwSt", "", "", "Gruppe", "VK", "EK", "", "Menge", "Hersteller-Nr."]
rows = [
    # number, text, VAT key (a number cell), group, sales, purchase, quantity, maker's number, info, unit
    ("SP-100", "Ordner A4 «breit»", 2, "Ordner", 4.95, 2.5, 10, "H-100", "Lager 1", "Stück"),
    ("SP-200", "Kugelschreiber", 1, "", 0.99, 0.4, None, "", "", ""),
]


def fill(put):
    for c, text in enumerate(head):
        if text:
            put(0, c, text)
    for r, (nr, text, mwst, gruppe, vk, ek, menge, hnr, info, einheit) in enumerate(rows, start=1):
        put(r, 0, nr)
        put(r, 1, text)
        put(r, 2, mwst)
        if gruppe:
            put(r, 5, gruppe)
        put(r, 6, vk)
        put(r, 7, ek)
        if menge is not None:
            put(r, 9, menge)
        if hnr:
            put(r, 10, hnr)
        if info:
            put(r, 20, info)
        if einheit:
            put(r, 22, einheit)


book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Preisliste"
fill(lambda r, c, v: sheet.cell(row=r + 1, column=c + 1, value=v))
book.create_sheet("Alt").cell(row=2, column=1, value="falsch")
book.save(sys.argv[1])

old = xlwt.Workbook(encoding="utf-8")
s = old.add_sheet("Preisliste")
fill(lambda r, c, v: s.write(r, c, v))
old.add_sheet("Alt").write(1, 0, "falsch")
old.save(sys.argv[2])
