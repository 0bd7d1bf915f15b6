#!/usr/bin/python3
# Writes adressen.xls, the legacy binary (BIFF8) workbook the Excel import
# test reads. Made once with Debian's python3-xlwt 1.3.0 and committed:
#   /usr/bin/python3 make_adressen_xls.py adressen.xls
# Columns follow the address field map: A number, B match code, C type,
# K name 1, N street, O postcode, P town, AB terms, AC cash discount.
import sys
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Kunden")
head = ["ADRESSNUMMER", "MATCHCODE", "ADRTYP"]
for c, text in enumerate(head):
    sheet.write(0, c, text)
rows = [
    # number, match code, type (a number cell), name, street, postcode (text keeps its zero), town, terms, discount
    ("K-1", "MÜLLER", 2, "Müller & Söhne", "Hauptstraße 1", "01234", "Köln", "14 Tage netto", 2.5),
    ("L-7", "HOLZ", 1, "Holz GmbH", "Am Wald 3", 89073, "Ulm", "", None),
    ("K-2", "SCHMIDT", 2, "Schmidt", "", "", "Wien", "bar", 3),
]
for r, (nr, mc, typ, name, strasse, plz, ort, zahl, skonto) in enumerate(rows, start=1):
    sheet.write(r, 0, nr)
    sheet.write(r, 1, mc)
    sheet.write(r, 2, typ)
    sheet.write(r, 10, name)
    if strasse:
        sheet.write(r, 13, strasse)
    if plz != "":
        sheet.write(r, 14, plz)
    sheet.write(r, 15, ort)
    if zahl:
        sheet.write(r, 27, zahl)
    if skonto is not None:
        sheet.write(r, 28, skonto)
# a second sheet that the import must not read
book.add_sheet("Alt").write(1, 0, "falsch")
book.save(sys.argv[1])
