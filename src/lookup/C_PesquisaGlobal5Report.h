#pragma once
#include "lookup/C_PesquisaGlobal5.h"
#include <QCheckBox>
#include <QHash>
#include <memory>

namespace korva::lookup {

// What a caller of the multi-selection lookup sets before each Open; the
// dialog puts these defaults back whenever a lookup ends.
struct TParametrosPesquisa {
    QString Sql;
    // Multi-selection: position of the returned field after SEL (SEL counts as 0).
    Variant ResultField = Variant::fromInt(1);
    // 1-based position of the preselected search field (status field and SEL excluded).
    Variant DefaultField = Variant::fromInt(2);
    // 1-based position of the preselected operator: 3 is "Contendo".
    Variant DefaultOperator = Variant::fromInt(3);
    // Status column (1 active, 0 inactive), upper case; empty for none.
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch; // not consulted: the search bar is always shown
    bool utilizaMultiplasSelecao = false;
    bool EscondeCheckAtivoInativo = false;
};

// The lookup for report filters that take several values. Besides the search
// bar of the standard lookup it has a multi-selection mode (a check box per
// row, marks held only in the query's cache) and an active/inactive filter on
// a 0/1 status column of the caller's query.
//
// The caller's fields are, in order: SEL (multi-selection only, 0 or 1), at
// most nine data fields, and the status field last. The list has eleven
// column slots bound by position: slot 0 the check box, 1 to 9 the data, 10
// the hidden status; field i goes to slot i with SEL, to slot i + 1 without.
class TF_PesquisaGlobal5Report : public WordSearchForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Shows the lookup that parametrosPesquisa describes. Returns the accepted
    // answer, or nullptr when cancelled:
    //  - single selection: every field of the current row, as text;
    //  - multi-selection: with exactly one row in the list, every field of it
    //    (SEL first); otherwise field ResultField of each marked row, in the
    //    query's order.
    // Nulls read as empty texts; an empty list answers an empty list. A query
    // that does not fit the slots is refused before the dialog shows. Every
    // end of a lookup, an error included, resets parametrosPesquisa.
    std::unique_ptr<QStringList> Open();

    static constexpr int kSlots = 11;

    ui::SpeedButton *B_Localiza;
    QFrame *Panel1;
    QFrame *Panel3;
    QFrame *Panel4;
    QFrame *Panel5;
    QFrame *pnlAtivo;
    QCheckBox *chkAtivos;
    QCheckBox *chkInativos;
    QFrame *pnlMultiplasSelecao;
    ui::SpeedButton *b_SelecionarTodos;
    ui::SpeedButton *b_DesmarcarTodos;
    ui::SpeedButton *b_InverterSelecao;
    ui::DBGrid *cxGrid1;

    // Event handlers.
    void B_LocalizaClick(QObject *sender);
    void Localizar1Click(QObject *sender);
    void chkAtivosClick(QObject *sender);
    void b_SelecionarTodosClick(QObject *sender);
    void b_DesmarcarTodosClick(QObject *sender);
    void b_InverterSelecaoClick(QObject *sender);
    void cxGrid1DblClick(QObject *sender);
    void QueryAfterOpen();

    // The row is drawn red: the status filter is on and its status cell does not read "1".
    bool isInactiveRow(int row) const;

protected:
    void FormShow() override;
    // Closing without OK resets parametrosPesquisa; closing is never refused.
    void done(int result) override;

private:
    enum class Marking { All, None, Invert };

    std::unique_ptr<QStringList> openLookup();
    void InicializaParametros();
    QStringList baseLines() const;
    void AbreConsultaBase();
    void bindFields();
    void measureBestFit();
    void search(QObject *sender, bool firstSearch);
    void mark(Marking how);
    std::unique_ptr<QStringList> resultList();

    bool m_multi = false;
    int m_statusField = -1;    // the status field's index in the query, -1 without
    QString m_statusName;      // and its name, as the query names it
    int m_shownSlots = 0;      // slots below this one show their fields
    QHash<int, int> m_bestFit; // field index -> width in characters
};

} // namespace korva::lookup
