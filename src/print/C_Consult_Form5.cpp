/*
 * Extends the inherited tool bar with the consult buttons and sorts a grid's query when a column
 * title is clicked. Only the search button gets a handler here. A title click copies the query's
 * SQL lines, makes sure they carry the markers that LookupStatement::sort() works with, and puts
 * the rewritten lines back before the query is opened again.
 */
#include "print/C_Consult_Form5.h"
#include "core/Exceptions.h"
#include "db/Query.h"
#include "lookup/LookupStatement.h"
#include "ui/Look.h"
#include "ui/WaitCursor.h"
#include <QAction>
#include <algorithm>

namespace korva {

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    // An empty widget that leaves an 8 pixel gap between the inherited buttons and those added
    // after it.
    ToolButton1 = new QWidget(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedSize(8, 26);
    ToolBar1->addWidget(ToolButton1);
    auto button = [this](const QString &name, const QString &caption, const QString &hint) {
        ui::SpeedButton *b = addToolButton(name, caption, hint);
        b->setFixedSize(65, 26);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFont(ui::msSansSerif(11, true));
        ui::setNavy(b);
        return b;
    };
    B_Localiza =
        button(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"));
    b_detalhe = button(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                       QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = button(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                       QStringLiteral("Imprimir os dados da consulta"));
    b_grafico =
        button(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"), QStringLiteral("Exibir o gráfico da consulta"));
    // Starts hidden; setToolButtonVisible() can bring it back.
    setToolButtonVisible(b_grafico, false);
    B_Localiza->OnClick = [this](QObject *s) { B_LocalizaClick(s); };
}

void TF_Consult_Form5::setToolButtonVisible(ui::SpeedButton *button, bool visible)
{
    // Widgets of a tool bar are shown and hidden through their actions.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == button) a->setVisible(visible);
}

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    // A false result means the focus stayed where it was; EAbort then also stops a derived
    // window's search that called this first.
    if (!setActiveControl(nullptr)) throw EAbort();
}

void TF_Consult_Form5::CliqueTitulo(const ui::GridColumn &Column)
{
    using lookup::LookupStatement;
    ui::WaitCursor wait;
    // Must precede dataSet(), which is called through this pointer.
    if (!Column.field) throw Exception(QStringLiteral("A coluna \"%1\" não tem campo.").arg(Column.fieldName));
    db::Query &query = Column.field->dataSet();
    const QString campo = Column.fieldName;
    // A local copy: the query keeps its old text until setSql(). In the search below, min(1, size)
    // skips the first line and keeps the start iterator valid for an empty list.
    QStringList sql = query.sql();
    // The ordering section starts at the last marker line; one on the first
    // line does not count.
    const bool hasOrderSection =
        std::any_of(sql.cbegin() + std::min<qsizetype>(1, sql.size()), sql.cend(),
                    [](const QString &l) { return l.contains(LookupStatement::OrderByMarker); });
    if (!hasOrderSection) sql << LookupStatement::WhereMarker << LookupStatement::OrderByMarker;
    LookupStatement::sort(sql, campo);
    query.setSql(sql);
    query.open();
}

} // namespace korva
