/*
 * Offers LibreOffice to the automation registry in two separate ways. The service manager hands
 * out a desktop that opens a file in a detached window for the user and keeps no hold on it.
 * CalcApplication instead drives Calc cell by cell through UnoBridge, a Python child process that
 * gets one JSON line per request and answers each with one line. Workbooks and worksheets are thin
 * wrappers that hold only numbers and a reference to that bridge, so they are valid only as long
 * as their application. Failures on both ways surface as EOleError.
 */
#include "automation/LibreOffice.h"
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

namespace korva::automation {

namespace {

// Milliseconds to wait for the script's first line, for the answer to one request, and for the
// process to end.
constexpr int kStartupMs = 180000;
constexpr int kCallMs = 120000;
constexpr int kQuitMs = 60000;

// Calc measures column widths in 1/100 mm; a character of the spreadsheet
// applications' width unit is taken so that Calc's default column reads 8.43.
constexpr double kHundredthMmPerCharacter = 2258.0 / 8.43;

QString notInstalled()
{
    return QStringLiteral("O LibreOffice não está instalado: o programa soffice não foi encontrado.");
}

// A document opened in the user's LibreOffice.
class LibreOfficeDocument : public AutomationObject {
public:
    // Remembers only the path. Nothing ties the object to the started program, so releasing it
    // does not close the window.
    explicit LibreOfficeDocument(QString file) : m_file(std::move(file)) {}
    QString className() const override { return QStringLiteral("com.sun.star.sheet.SpreadsheetDocument"); }
    const QString &file() const { return m_file; }

private:
    QString m_file;
};

class LibreOfficeDesktop : public OfficeDesktop {
public:
    QString className() const override { return OfficeDesktopClass; }

    // Accepts only an existing local file and the frame "_blank"; the search flags and properties
    // are ignored. The returned object means that the program was started, not that the document
    // has finished loading.
    ObjectPtr loadComponentFromURL(const QString &url, const QString &targetFrame, int, const QVariantList &) override
    {
        const QUrl u(url);
        if (!u.isLocalFile()) throw EOleError(QStringLiteral("Endereço de documento não suportado: \"%1\".").arg(url));
        if (targetFrame != u"_blank")
            throw EOleError(QStringLiteral("Quadro de destino não suportado: \"%1\".").arg(targetFrame));
        const QString file = u.toLocalFile();
        if (!QFile::exists(file)) throw EOleError(QStringLiteral("O arquivo \"%1\" não existe.").arg(file));
        const QString soffice = sofficeProgram();
        if (soffice.isEmpty()) throw EOleError(notInstalled());
        // A window of its own, living on after this program.
        if (!QProcess::startDetached(soffice, {QStringLiteral("--calc"), file}))
            throw EOleError(QStringLiteral("Não foi possível iniciar o LibreOffice (%1).").arg(soffice));
        return std::make_shared<LibreOfficeDocument>(file);
    }
};

class LibreOfficeServiceManager : public OfficeServiceManager {
public:
    LibreOfficeServiceManager()
    {
        // Refusing in the constructor makes Registry::createObject fail at once, instead of
        // handing out a manager whose desktop could open nothing.
        if (sofficeProgram().isEmpty()) throw EOleError(notInstalled());
    }
    QString className() const override { return OfficeServiceManagerClass; }

    ObjectPtr createInstance(const QString &serviceName) override
    {
        if (serviceName == OfficeDesktopClass) return std::make_shared<LibreOfficeDesktop>();
        throw EOleError(QStringLiteral("Serviço do LibreOffice não suportado: \"%1\".").arg(serviceName));
    }
};

} // namespace

QString sofficeProgram()
{
    // Searches the PATH on each call and gives an empty string when nothing is found, which the
    // callers test for.
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// The Python that has LibreOffice's uno module: the one LibreOffice brings
// along (beside its program), else the system's, whose python3-uno package
// holds it, else the first python3 on the PATH.
static QString unoPython(const QString &soffice)
{
    // The soffice on the PATH may be a symbolic link, so it is resolved first: a link to
    // /opt/office/program/soffice leads to /opt/office/program/python.
    const QString bundled =
        QFileInfo(QFileInfo(soffice).canonicalFilePath()).absolutePath() + QStringLiteral("/python");
    if (QFileInfo(bundled).isExecutable()) return bundled;
    // Looking in /usr/bin alone passes over another python3 that comes earlier on the PATH, such
    // as that of a virtual environment, which may lack the uno module.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (!system.isEmpty()) return system;
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

void registerLibreOffice(Registry &registry)
{
    // Both classes leave the second function empty, so getActiveOleObject reports them as not
    // running. Each creation of the Calc class starts a bridge process of its own.
    registry.registerClass(OfficeServiceManagerClass,
                           {[] { return std::make_shared<LibreOfficeServiceManager>(); }, {}});
    registry.registerClass(CalcApplicationClass, {[] { return std::make_shared<CalcApplication>(); }, {}});
}

// ---------------------------------------------------------------- UnoBridge

UnoBridge::UnoBridge()
{
    const QString soffice = sofficeProgram();
    if (soffice.isEmpty()) throw EOleError(notInstalled());
    const QString python = unoPython(soffice);
    if (python.isEmpty())
        throw EOleError(
            QStringLiteral("O programa python3, necessário para comandar o LibreOffice, não foi encontrado."));
    if (!m_dir.isValid())
        throw EOleError(QStringLiteral("Não foi possível criar uma pasta temporária: %1").arg(m_dir.errorString()));
    // Python cannot read a path inside Qt's resources, so the script is first copied to a real
    // file.
    const QString script = m_dir.filePath(QStringLiteral("calc_bridge.py"));
    if (!QFile::copy(QStringLiteral(":/korva/automation/calc_bridge.py"), script))
        throw EOleError(QStringLiteral("O programa de ligação com o LibreOffice não está disponível."));

    m_process.setProgram(python);
    m_process.setArguments({script, soffice, m_dir.filePath(QStringLiteral("profile"))});
    m_process.start();
    if (!m_process.waitForStarted()) fail(m_process.errorString());
    // The script speaks first, and no request is sent before it has reported ready. A constructor
    // that throws does not get its destructor run, so fail() has to end the process itself.
    const QJsonObject hello = readAnswer(kStartupMs);
    if (!hello.value(QStringLiteral("ready")).toBool()) fail(hello.value(QStringLiteral("error")).toString());
}

UnoBridge::~UnoBridge()
{
    // An exception leaving a destructor would end the whole program, so none is let out.
    try {
        quit();
    } catch (...) {
        // Ending anyway: quit() kills what does not end by itself.
    }
}

// Does not return: it ends the process and throws, and readAnswer relies on that after each call.
// Once it has run, further requests are refused by call() as already ended.
void UnoBridge::fail(const QString &why)
{
    QString detail = why;
    // Error output is collected before the process is killed. The last 400 characters are kept
    // because a Python traceback names the actual error at its end.
    const QString err = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
    if (!err.isEmpty()) detail += QStringLiteral(" (") + err.right(400) + QLatin1Char(')');
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kQuitMs);
    }
    throw EOleError(QStringLiteral("Erro no LibreOffice Calc: %1").arg(detail));
}

// Waits for one complete line. The limit applies to each wait for data, not to the whole answer,
// so a partial line starts the time anew.
QJsonObject UnoBridge::readAnswer(int timeoutMs)
{
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning)
            fail(QStringLiteral("o programa de ligação terminou (código %1)").arg(m_process.exitCode()));
        if (!m_process.waitForReadyRead(timeoutMs) && !m_process.canReadLine()) {
            // A wait also fails when the process ends. Going round again lets the test above
            // report the exit code instead of a timeout, or the loop finish if a full line did
            // arrive.
            if (m_process.state() == QProcess::NotRunning) continue;
            fail(QStringLiteral("sem resposta em %1 segundos").arg(timeoutMs / 1000));
        }
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(m_process.readLine(), &err);
    // Answers belong to requests by their order alone, so after an unreadable line the process is
    // ended rather than used further.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        fail(QStringLiteral("resposta inválida do programa de ligação"));
    return doc.object();
}

// Sends one request and blocks until its answer is there, so requests do not overlap. An error
// reported by the script is thrown but leaves the process running, unlike a failure in readAnswer.
QJsonValue UnoBridge::call(const QString &op, QJsonObject args)
{
    if (m_process.state() == QProcess::NotRunning)
        throw EOleError(QStringLiteral("O LibreOffice Calc já foi encerrado."));
    args.insert(QStringLiteral("op"), op);
    // Compact JSON contains no line breaks, so the added one marks the end of the request. Reading
    // the width of column 3 sends {"book":1,"col":3,"op":"width","sheet":1}.
    m_process.write(QJsonDocument(args).toJson(QJsonDocument::Compact) + '\n');
    const QJsonObject answer = readAnswer(kCallMs);
    if (answer.contains(QStringLiteral("error")))
        throw EOleError(
            QStringLiteral("Erro no LibreOffice Calc: %1").arg(answer.value(QStringLiteral("error")).toString()));
    return answer.value(QStringLiteral("ok"));
}

// Goes from polite to forced: the quit request, then end of input, then a kill if the process is
// still there after kQuitMs. A second call returns at once.
void UnoBridge::quit()
{
    if (m_process.state() == QProcess::NotRunning) return;
    try {
        call(QStringLiteral("quit"));
    } catch (...) {
        // The process is ended below in any case.
    }
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kQuitMs)) {
        m_process.kill();
        m_process.waitForFinished(kQuitMs);
    }
}

// ---------------------------------------------------------------- Calc

class CalcWorksheet : public Worksheet {
public:
    CalcWorksheet(UnoBridge &bridge, int book, int sheet) : m_bridge(bridge), m_book(book), m_sheet(sheet) {}

    double columnWidth(int col) override
    {
        // One character is about 267.85 hundredths of a millimetre: 2258 from Calc reads as 8.43,
        // and setting a width of 10 sends about 2678.5.
        return m_bridge.call(QStringLiteral("width"), address(0, col)).toDouble() / kHundredthMmPerCharacter;
    }
    void setColumnWidth(int col, double width) override
    {
        QJsonObject a = address(0, col);
        a.insert(QStringLiteral("width"), width * kHundredthMmPerCharacter);
        m_bridge.call(QStringLiteral("setWidth"), a);
    }
    void setNumber(int row, int col, double value) override
    {
        QJsonObject a = address(row, col);
        a.insert(QStringLiteral("value"), value);
        m_bridge.call(QStringLiteral("number"), a);
    }
    void setDate(int row, int col, DateTime value) override
    {
        QJsonObject a = address(row, col);
        a.insert(QStringLiteral("value"), value.days());
        // A fraction of a day means a time of day: 45000 is shown as a date only, 45000.5 with
        // hours and minutes. A date with time exactly at midnight therefore shows no time.
        const bool withTime = value.days() != std::floor(value.days());
        a.insert(QStringLiteral("format"),
                 withTime ? QStringLiteral("DD/MM/YYYY HH:MM") : QStringLiteral("DD/MM/YYYY"));
        m_bridge.call(QStringLiteral("date"), a);
    }
    void setText(int row, int col, const QString &value) override
    {
        QJsonObject a = address(row, col);
        a.insert(QStringLiteral("value"), value);
        m_bridge.call(QStringLiteral("text"), a);
    }

private:
    QJsonObject address(int row, int col) const
    {
        QJsonObject a{
            {QStringLiteral("book"), m_book}, {QStringLiteral("sheet"), m_sheet}, {QStringLiteral("col"), col}};
        // Row 0 stands for the whole column, as the width requests need; the key is then left out.
        if (row > 0) a.insert(QStringLiteral("row"), row);
        return a;
    }
    UnoBridge &m_bridge;
    int m_book;
    int m_sheet;
};

class CalcWorkbook : public Workbook {
public:
    CalcWorkbook(UnoBridge &bridge, int index) : m_bridge(bridge), m_index(index) {}

    Worksheet &worksheet(int index) override
    {
        if (index < 1) throw EOleError(QStringLiteral("Planilha inexistente: %1.").arg(index));
        // Repeated requests for a sheet return the same wrapper. The sheets are held by pointer,
        // so references handed out earlier stay valid when the vector grows.
        for (const auto &s : m_sheets)
            if (s.first == index) return *s.second;
        m_sheets.emplace_back(index, std::make_unique<CalcWorksheet>(m_bridge, m_index, index));
        return *m_sheets.back().second;
    }
    void saveAs(const QString &path) override
    {
        m_bridge.call(QStringLiteral("saveAs"), {{QStringLiteral("book"), m_index}, {QStringLiteral("path"), path}});
    }

private:
    UnoBridge &m_bridge;
    int m_index;
    std::vector<std::pair<int, std::unique_ptr<CalcWorksheet>>> m_sheets;
};

// Starting the bridge is part of construction, so an application object exists only once the
// script has reported ready.
CalcApplication::CalcApplication() : m_bridge(std::make_unique<UnoBridge>()) {}

CalcApplication::~CalcApplication()
{
    // The workbooks refer to the bridge, so they are released first, whatever the order of the
    // members.
    m_books.clear();
}

void CalcApplication::setVisible(bool visible)
{
    // Hiding is accepted and does nothing, since there is no window to begin with.
    if (visible) throw EOleError(QStringLiteral("O LibreOffice Calc desta exportação não tem janela."));
}

void CalcApplication::quit()
{
    // The bridge object itself is kept, so a later request meets the ended process and raises
    // EOleError instead of using a dangling reference.
    m_bridge->quit();
}

int CalcApplication::count()
{
    return m_bridge->call(QStringLiteral("count")).toInt();
}

// Book n, counted from 1, is kept at place n - 1. Gaps are filled on the way: with one wrapper
// present, index 3 creates those for 2 and 3 and returns the last. Held by pointer, they do not
// move when more are added.
Workbook &CalcApplication::adopt(int bookIndex)
{
    while (static_cast<int>(m_books.size()) < bookIndex)
        m_books.push_back(std::make_unique<CalcWorkbook>(*m_bridge, static_cast<int>(m_books.size()) + 1));
    return *m_books[static_cast<std::size_t>(bookIndex) - 1];
}

Workbook &CalcApplication::add(int templateKind)
{
    return adopt(m_bridge->call(QStringLiteral("add"), {{QStringLiteral("template"), templateKind}}).toInt());
}

Workbook &CalcApplication::open(const QString &path)
{
    return adopt(m_bridge->call(QStringLiteral("open"), {{QStringLiteral("path"), path}}).toInt());
}

Workbook &CalcApplication::item(int index)
{
    // The count is asked from Calc each time, not taken from m_books, which may hold fewer
    // wrappers than there are open books.
    if (index < 1 || index > count()) throw EOleError(QStringLiteral("Pasta de trabalho inexistente: %1.").arg(index));
    return adopt(index);
}

} // namespace korva::automation
