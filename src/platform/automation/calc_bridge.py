# Drives a private, invisible LibreOffice Calc through UNO for the KORVA module.
#
#   python3 calc_bridge.py SOFFICE PROFILE_DIR
#
# Starts SOFFICE headless with its own profile, connects to it over a named
# pipe and then answers one JSON request a line from standard input with one
# JSON line on standard output: {"ok": result} or {"error": "message"}. The
# first line it writes is {"ready": true} or {"error": ...}. LibreOffice ends
# with the "quit" request or when standard input closes.
import json
import os
import subprocess
import sys
import time

STARTUP_SECONDS = 120
XLSX_FILTER = "Calc MS Excel 2007 XML"
SINGLE_SHEET_TEMPLATE = -4167


def reply(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def main():
    soffice, profile_dir = sys.argv[1], sys.argv[2]
    try:
        import uno
        from com.sun.star.beans import PropertyValue
        from com.sun.star.connection import NoConnectException
        from com.sun.star.lang import Locale
    except ImportError as e:
        reply({"error": "the python3 uno module is missing (%s)" % e})
        return 1

    def props(**values):
        out = []
        for name, value in values.items():
            p = PropertyValue()
            p.Name, p.Value = name, value
            out.append(p)
        return tuple(out)

    pipe = "korva_calc_%d" % os.getpid()
    office = subprocess.Popen(
        [soffice, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
         "-env:UserInstallation=" + uno.systemPathToFileUrl(profile_dir),
         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    ctx = None
    deadline = time.monotonic() + STARTUP_SECONDS
    while ctx is None:
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except NoConnectException:
            if office.poll() is not None:
                reply({"error": "LibreOffice ended while starting (exit code %d)" % office.returncode})
                return 1
            if time.monotonic() > deadline:
                office.kill()
                reply({"error": "LibreOffice did not answer within %d seconds" % STARTUP_SECONDS})
                return 1
            time.sleep(0.2)

    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    books = []
    format_keys = {}

    def book(req):
        i = req["book"]
        if not 1 <= i <= len(books):
            raise IndexError("no workbook %d" % i)
        return books[i - 1]

    def sheet(req):
        sheets = book(req).Sheets
        i = req["sheet"]
        if not 1 <= i <= sheets.Count:
            raise IndexError("no worksheet %d" % i)
        return sheets.getByIndex(i - 1)

    def cell(req):
        return sheet(req).getCellByPosition(req["col"] - 1, req["row"] - 1)

    def format_key(doc, code):
        key = format_keys.get((id(doc), code))
        if key is None:
            formats = doc.NumberFormats
            locale = Locale("en", "US", "")
            key = formats.queryKey(code, locale, False)
            if key < 0:
                key = formats.addNew(code, locale)
            format_keys[(id(doc), code)] = key
        return key

    def load(url):
        doc = desktop.loadComponentFromURL(url, "_blank", 0, props(Hidden=True))
        if doc is None:
            raise RuntimeError("LibreOffice could not open %s" % url)
        books.append(doc)
        return len(books)

    def handle(req):
        op = req["op"]
        if op == "count":
            return len(books)
        if op == "add":
            if req["template"] != SINGLE_SHEET_TEMPLATE:
                raise ValueError("unsupported workbook template %d" % req["template"])
            n = load("private:factory/scalc")
            sheets = books[-1].Sheets
            while sheets.Count > 1:
                sheets.removeByName(sheets.ElementNames[-1])
            return n
        if op == "open":
            return load(uno.systemPathToFileUrl(req["path"]))
        if op == "width":
            return sheet(req).Columns.getByIndex(req["col"] - 1).Width
        if op == "setWidth":
            sheet(req).Columns.getByIndex(req["col"] - 1).Width = int(round(req["width"]))
            return None
        if op == "number":
            cell(req).setValue(req["value"])
            return None
        if op == "date":
            c = cell(req)
            c.setValue(req["value"])
            c.NumberFormat = format_key(book(req), req["format"])
            return None
        if op == "text":
            cell(req).setString(req["value"])
            return None
        if op == "saveAs":
            book(req).storeToURL(uno.systemPathToFileUrl(req["path"]),
                                 props(FilterName=XLSX_FILTER, Overwrite=True))
            return None
        if op == "quit":
            return None
        raise ValueError("unknown operation %s" % op)

    reply({"ready": True})
    try:
        for line in sys.stdin:
            if not line.strip():
                continue
            req = json.loads(line)
            try:
                reply({"ok": handle(req)})
            except Exception as e:
                reply({"error": "%s: %s" % (type(e).__name__, getattr(e, "Message", None) or e)})
            if req.get("op") == "quit":
                break
    finally:
        for doc in books:
            try:
                doc.close(True)
            except Exception:
                pass
        try:
            desktop.terminate()
        except Exception:
            pass
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()
            office.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
