#!/usr/bin/env python3
"""The analytic pallet listing written with ReportLab, as a user who knows it
would write it for speed: straight canvas drawing, one text object per page,
Liberation Sans embedded as TrueType subsets.

It is handed what the report query gives for free: the detail rows (the CSV
`korva-host report --csv` writes) and, for each row, its group keys (chamber,
address, pallet, product) with the page header's texts. It breaks pages as the
banded listing does: a group that fits on a page is kept together, a chamber
or an address that runs on repeats its heading "(continuação)", and the
address totals and the grand totals close their groups.

    reportlab_listing.py ROWS.csv KEYS.csv OUT.pdf
"""
import csv
import sys
from datetime import datetime

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

MM = 72.0 / 25.4
PAGE_W, PAGE_H = 210.079 * MM, 296.863 * MM
MARGIN_TOP, MARGIN_LEFT, MARGIN_RIGHT, MARGIN_BOTTOM = 6.35, 6.35, 6.35, 8.89
FULL = 210.079 - MARGIN_LEFT - MARGIN_RIGHT  # printable width in mm
USABLE = 296.863 - MARGIN_TOP - MARGIN_BOTTOM

FONT_DIR = "/usr/share/fonts/truetype/liberation/"
pdfmetrics.registerFont(TTFont("Sans", FONT_DIR + "LiberationSans-Regular.ttf"))
pdfmetrics.registerFont(TTFont("Sans-Bold", FONT_DIR + "LiberationSans-Bold.ttf"))
pdfmetrics.registerFont(TTFont("Sans-Italic", FONT_DIR + "LiberationSans-Italic.ttf"))
width_of = pdfmetrics.stringWidth

HEADER_H, FOOTER_H, DETAIL_H = 51.858, 5.027, 3.175
CHAMBER_H, ADDRESS_H, ADDRESS_FOOT_H, SUMMARY_H = 8.467, 5.556, 5.556, 13.229
BODY_H = USABLE - HEADER_H - FOOTER_H

# Detail columns: CSV column, left, width (0: grows), right-aligned, size.
COLUMNS = [
    (0, 0.0, 10.583, True, 7),     # Pallet
    (1, 11.377, 12.965, False, 7),  # Alocação
    (2, 25.135, 12.965, False, 7),  # Desossa
    (3, 38.894, 14.552, False, 7),  # Embalagem
    (4, 54.24, 25.135, False, 7),   # Rastreabilidade
    (5, 80.433, 28.575, False, 7),  # Ordem Produção
    (6, 109.273, 15.08, True, 7),   # Ordem Venda
    (7, 125.413, 32.279, False, 7),  # Produto
    (8, 158.221, 21.696, False, 7),  # Caixa
    (9, 180.183, 16.139, True, 8),  # Peso
]
HEADINGS = ["Pallet", "Alocação", "Desossa", "Embalagem", "Rastreabilidade", "Ordem Produção",
            "Ordem Venda", "Produto", "Caixa", "Peso"]


def number(text):
    return float(text.replace(".", "").replace(",", ".")) if text else 0.0


def weight(value):
    # "#,0.000" with the Brazilian separators.
    return f"{value:,.3f}".replace(",", "_").replace(".", ",").replace("_", ".")


def date_part(text):
    return text[:10]


def packing_part(text):
    # "dd/mm/yyyy hh:mm:ss" shown as "dd/mm hh:mm".
    return text[:5] + " " + text[11:16] if len(text) >= 16 else text[:5]


class Listing:
    def __init__(self, out, header):
        self.c = canvas.Canvas(out, pagesize=(PAGE_W, PAGE_H), pageCompression=1)
        self.c.setTitle("Relação de Pallets e Produção")
        self.header = header
        self.page = 0
        self.text = None
        self.y = 0.0  # mm down from the top of the printable area
        self.printed = datetime.now().strftime("%d/%m/%Y %H:%M")
        self.cuts = {}
        self.widths = {}
        self.font = None

    # -- coordinates: millimetres from the printable area's top left
    def x(self, mm):
        return (MARGIN_LEFT + mm) * MM

    def base(self, top, size):
        # Baseline of a text whose box starts `top` mm down the page.
        return PAGE_H - (MARGIN_TOP + top) * MM - size * 0.905

    def fitted(self, s, font, size, width):
        # The text cut to its box, as the listing clips it; values repeat, so
        # each is measured once.
        key = (s, font, size, width)
        cut = self.cuts.get(key)
        if cut is None:
            limit = width * MM
            cut = s
            while cut and width_of(cut, font, size) > limit:
                cut = cut[:-1]
            self.cuts[key] = cut
        return cut

    def width(self, s, font, size):
        key = (s, font, size)
        w = self.widths.get(key)
        if w is None:
            w = self.widths[key] = width_of(s, font, size)
        return w

    def put(self, font, size, left, top, s, width=0.0, right=False):
        t = self.text
        if self.font != (font, size):
            t.setFont(font, size)
            self.font = (font, size)
        if right:
            t.setTextOrigin(self.x(left + width) - self.width(s, font, size), self.base(top, size))
        else:
            t.setTextOrigin(self.x(left), self.base(top, size))
        t.textOut(s)

    def right_caption(self, font, size, value_left, top, s):
        self.put(font, size, 0, top, s, value_left - 1.0, True)

    def line(self, left, top, width):
        y = PAGE_H - (MARGIN_TOP + top) * MM
        self.c.line(self.x(left), y, self.x(left + width), y)

    def shape(self, left, top, width, height, grey):
        self.c.setFillGray(grey)
        self.c.rect(self.x(left), PAGE_H - (MARGIN_TOP + top + height) * MM, width * MM, height * MM, stroke=0,
                    fill=1)
        self.c.setFillGray(0)

    # -- pages
    def new_page(self):
        if self.page:
            self.end_page()
        self.page += 1
        self.c.setLineWidth(0.5)
        self.text = self.c.beginText()
        self.font = None
        h = self.header
        self.put("Sans-Bold", 14, 119.327, 11.377, "Relação de Pallets e Produção", 76.729, True)
        self.line(0, 19.844, FULL)
        left = [21.431, 25.665, 29.898, 34.131, 38.365, 42.333]
        for i, caption in enumerate(["Empresa:", "Ordem de Produção:", "Produto:", "Linhas Produto:",
                                     "Mix Produto:", "Destino:"]):
            self.right_caption("Sans-Italic", 8, 27.252, left[i], caption)
            self.put("Sans", 8, 27.252, left[i], h[i])
        right = [21.431, 25.665, 29.898, 34.131, 38.365]
        for i, caption in enumerate(["Endereço Almoxarifado:", "Data de Produção:", "Data de Alocação:",
                                     "Data Abate:", "Pallet:"]):
            self.right_caption("Sans-Italic", 8, 159.015, right[i], caption)
            self.put("Sans", 8, 159.015, right[i], h[6 + i])
        self.shape(183.092, 42.333, 14.552, 5.027, 215 / 255)
        s = "RPL07"
        self.put("Sans-Bold", 10, 183.092 + (14.552 - width_of(s, "Sans-Bold", 10) / MM) / 2, 42.598, s)
        for i, (col, left, width, right_aligned, _) in enumerate(COLUMNS):
            if i == 9:
                self.put("Sans", 7, left, 48.419, HEADINGS[i], width, True)
            else:
                self.put("Sans", 7, left, 48.419, HEADINGS[i])
        self.line(0, 47.361, FULL)
        self.line(0, 51.858, FULL)
        self.y = HEADER_H

    def end_page(self):
        top = USABLE - FOOTER_H
        self.line(0, top, FULL)
        self.put("Sans", 9, 0, top + 0.529, "TAVREL Software")
        self.right_caption("Sans", 9, 67.0, top + 0.529, "Usuário:")
        self.put("Sans", 9, 67.0, top + 0.529, self.header[11])
        self.right_caption("Sans", 9, 130.0, top + 0.529, "Emissão:")
        self.put("Sans", 9, 130.0, top + 0.529, self.printed)
        self.right_caption("Sans", 9, 183.0, top + 0.529, "Página:")
        self.put("Sans", 9, 183.0, top + 0.529, str(self.page))
        self.c.drawText(self.text)
        self.c.showPage()

    def room(self):
        return USABLE - FOOTER_H - self.y

    def fits(self, height):
        return height <= self.room() + 1e-9

    # -- bands
    def chamber_header(self, name, continued=False):
        y = self.y
        self.shape(0, y + 1.588, FULL, 5.292, 238 / 255)
        self.put("Sans-Bold", 8, 1.058, y + 2.514, "Câmara:")
        self.put("Sans", 8, 14.0, y + 2.514, name)
        if continued:
            self.put("Sans-Italic", 8, 150.0, y + 2.514, "(continuação)", 45.0, True)
        self.y += CHAMBER_H

    def address_header(self, name, continued=False):
        y = self.y
        self.put("Sans-Bold", 8, 1.058, y + 1.323, "Endereço:")
        self.put("Sans", 8, 16.0, y + 1.323, name)
        if continued:
            self.put("Sans-Italic", 8, 150.0, y + 1.323, "(continuação)", 45.0, True)
        self.y += ADDRESS_H

    def totals(self, height, rule, top, captions, boxes, kg, box_left, kg_left):
        # rule: (left, top, width) of the line over the totals
        y = self.y
        self.line(rule[0], y + rule[1], rule[2])
        self.right_caption("Sans-Bold", 8, box_left, y + top, captions[0])
        self.put("Sans-Bold", 8, box_left, y + top, str(boxes), 10.583, True)
        self.right_caption("Sans-Bold", 8, kg_left, y + top, captions[1])
        self.put("Sans-Bold", 8, kg_left, y + top, weight(kg), 16.404, True)
        self.y += height

    def detail(self, row, last):
        y = self.y
        for col, left, width, right_aligned, size in COLUMNS:
            s = row[col]
            if (col == 0 or col == 1) and last is not None and last[col] == s:
                continue  # repeated pallet and allocation date print once
            if col in (1, 2):
                s = date_part(s)
            elif col == 3:
                s = packing_part(s)
            elif col == 9:
                s = weight(number(s))
            font_top = y + (0.0 if size == 8 else 0.353)
            self.put("Sans", size, left, font_top, self.fitted(s, "Sans", size, width), width, right_aligned)
        self.y += DETAIL_H


def groups(rows, keys):
    """Chambers, their addresses, their pallets, their products: nested lists of row indexes."""
    chambers = []
    for i, k in enumerate(keys):
        camara, endereco, pallet, produto = k[:4]
        if not chambers or chambers[-1][0] != camara:
            chambers.append((camara, []))
        addresses = chambers[-1][1]
        if not addresses or addresses[-1][0] != endereco:
            addresses.append((endereco, []))
        pallets = addresses[-1][1]
        if not pallets or pallets[-1][0] != pallet:
            pallets.append((pallet, []))
        products = pallets[-1][1]
        if not products or products[-1][0] != produto:
            products.append((produto, []))
        products[-1][1].append(i)
    return chambers


def main():
    rows_path, keys_path, out = sys.argv[1:4]
    with open(rows_path, encoding="utf-8-sig", newline="") as f:
        rows = [r for r in csv.reader(f, delimiter=";")][1:]
    with open(keys_path, encoding="utf-8", newline="") as f:
        reader = csv.reader(f, delimiter=";")
        header = next(reader)
        keys = [r for r in reader]
    if len(keys) != len(rows):
        sys.exit(f"reportlab_listing: {len(rows)} rows but {len(keys)} group keys")

    doc = Listing(out, header)
    doc.new_page()
    boxes_total, kg_total = 0, 0.0
    for camara, addresses in groups(rows, keys):
        chamber_rows = sum(len(p[1]) for a in addresses for pl in a[1] for p in pl[1])
        if not doc.fits(CHAMBER_H + ADDRESS_H + chamber_rows * DETAIL_H + len(addresses) * (ADDRESS_H + ADDRESS_FOOT_H)) \
                and doc.y > HEADER_H and CHAMBER_H + ADDRESS_H + DETAIL_H > doc.room():
            doc.new_page()
        doc.chamber_header(camara)
        for endereco, pallets in addresses:
            n = sum(len(p[1]) for pl in pallets for p in pl[1])
            whole = ADDRESS_H + n * DETAIL_H + ADDRESS_FOOT_H
            if not doc.fits(whole) and whole <= BODY_H - CHAMBER_H:
                doc.new_page()
                doc.chamber_header(camara, True)
            doc.address_header(endereco)
            boxes, kg = 0, 0.0
            for pallet, products in pallets:
                pallet_rows = sum(len(p[1]) for p in products)
                if not doc.fits(pallet_rows * DETAIL_H) and pallet_rows * DETAIL_H <= BODY_H - CHAMBER_H - ADDRESS_H:
                    doc.new_page()
                    doc.chamber_header(camara, True)
                    doc.address_header(endereco, True)
                last = None
                for produto, indexes in products:
                    for i in indexes:
                        if not doc.fits(DETAIL_H):
                            doc.new_page()
                            doc.chamber_header(camara, True)
                            doc.address_header(endereco, True)
                            last = None
                        row = rows[i]
                        doc.detail(row, last)
                        last = row
                        boxes += int(number(keys[i][4]))
                        kg += number(row[9])
            if not doc.fits(ADDRESS_FOOT_H):
                doc.new_page()
                doc.chamber_header(camara, True)
            doc.totals(ADDRESS_FOOT_H, (78.317, 0, 118.798), 1.058, ["Total de caixas do Almoxarifado:", "Peso Total do Almoxarifado:"],
                       boxes, kg, 125.942, 179.123)
            boxes_total += boxes
            kg_total += kg
    if not doc.fits(SUMMARY_H):
        doc.new_page()
    doc.totals(SUMMARY_H, (0, 0.529, FULL), 2.117, ["Total Geral de caixas:", "Peso Total Geral:"],
               boxes_total, kg_total, 125.942, 179.652)
    doc.end_page()
    doc.c.save()
    print(f"pages={doc.page} rows={len(rows)}")


if __name__ == "__main__":
    main()
