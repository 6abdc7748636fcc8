#pragma once
// Automation: applications reached by a class name ("Excel.Application",
// "com.sun.star.ServiceManager", ...) through one registry. A class is either
// started anew (createOleObject) or taken while running (getActiveOleObject).
// On Linux the spreadsheet application behind these names is LibreOffice Calc
// where it is installed (LibreOffice.h); nothing answers "Excel.Application".
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace korva::automation {

// A failed automation call: a class that is not there or not running, or an
// error of the application behind it.
class EOleError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EOleError"); }
};

// An object an automation class hands out.
class AutomationObject {
public:
    virtual ~AutomationObject();
    virtual QString className() const = 0;
};

using ObjectPtr = std::shared_ptr<AutomationObject>;

inline const QString ExcelApplicationClass = QStringLiteral("Excel.Application");
inline const QString OfficeServiceManagerClass = QStringLiteral("com.sun.star.ServiceManager");
inline const QString OfficeDesktopClass = QStringLiteral("com.sun.star.frame.Desktop");
// The spreadsheet application driven cell by cell on this platform: LibreOffice
// Calc through its UNO interface (LibreOffice.h).
inline const QString CalcApplicationClass = QStringLiteral("LibreOffice.Calc.Application");

class Registry {
public:
    struct Factory {
        std::function<ObjectPtr()> create; // starts a new instance
        std::function<ObjectPtr()> active; // the running instance; empty: never running
    };

    // The registry with this platform's classes.
    static Registry &instance();

    // Adds or replaces a class.
    void registerClass(const QString &name, Factory factory);
    void unregisterClass(const QString &name);
    bool isRegistered(const QString &name) const { return m_classes.contains(name); }

    // Raise EOleError when the class is unknown, cannot start or is not running.
    ObjectPtr createObject(const QString &name);
    ObjectPtr activeObject(const QString &name);

private:
    Registry();
    QHash<QString, Factory> m_classes;
};

inline ObjectPtr createOleObject(const QString &name)
{
    return Registry::instance().createObject(name);
}
inline ObjectPtr getActiveOleObject(const QString &name)
{
    return Registry::instance().activeObject(name);
}

// The interface an object offers; EOleError when it offers another.
template <class T>
std::shared_ptr<T> as(const ObjectPtr &object)
{
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        throw EOleError(QStringLiteral("O objeto de automação \"%1\" não oferece a operação pedida.")
                            .arg(object ? object->className() : QStringLiteral("(nenhum)")));
    return typed;
}

// ---------------------------------------------------------------- spreadsheet application

// The template of a workbook of one worksheet, for Workbooks::add.
constexpr int xlWBATWorksheet = -4167;

// Rows and columns count from 1; column widths are in characters.
class Worksheet {
public:
    virtual ~Worksheet();
    virtual double columnWidth(int col) = 0;
    virtual void setColumnWidth(int col, double width) = 0;
    virtual void setNumber(int row, int col, double value) = 0;
    virtual void setDate(int row, int col, DateTime value) = 0;
    virtual void setText(int row, int col, const QString &value) = 0;
};

class Workbook {
public:
    virtual ~Workbook();
    virtual Worksheet &worksheet(int index) = 0; // from 1
    // Saves the workbook as an xlsx file.
    virtual void saveAs(const QString &path) = 0;
};

class Workbooks {
public:
    virtual ~Workbooks();
    virtual int count() = 0;
    virtual Workbook &add(int templateKind) = 0;
    virtual Workbook &open(const QString &path) = 0;
    virtual Workbook &item(int index) = 0; // from 1
};

class SpreadsheetApplication : public AutomationObject {
public:
    virtual Workbooks &workbooks() = 0;
    virtual void setVisible(bool visible) = 0;
    // Ends the application; later calls do nothing.
    virtual void quit() = 0;
};

// ---------------------------------------------------------------- office suite

class OfficeServiceManager : public AutomationObject {
public:
    virtual ObjectPtr createInstance(const QString &serviceName) = 0;
};

class OfficeDesktop : public AutomationObject {
public:
    // Opens the document at a file URL in a frame ("_blank": a new window).
    virtual ObjectPtr loadComponentFromURL(const QString &url, const QString &targetFrame, int searchFlags,
                                           const QVariantList &properties) = 0;
};

} // namespace korva::automation
