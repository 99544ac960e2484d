#pragma once

#include "paperbank/LayoutSettings.h"
#include "paperbank/LayoutSettingsFile.h"

#include <QDialog>
#include <QHash>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace korvo::layout {

// "试卷版面设置": a wizard of up to three pages — the sheet, then the seal line and columns with the
// score box, then (for the two choices with a seal line on the left) front-only or two-sided
// printing — with a legend picture of the chosen layout. "完成" writes the settings file; "取 消"
// leaves it as it was. The first page also takes the organisation name printed above every paper.
class TSjSetupForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSjSetupForm(const paperbank::LayoutSettingsFile& store, QWidget* parent = nullptr);

    int currentPage() const;
    // The legend picture shown on the seal-line page and on the sides page (resource names).
    QString sealLegend() const;
    QString sidesLegend() const;

    // The legend picture of a choice on a sheet, with or without score box.
    static QString legendFor(paperbank::Sheet sheet, paperbank::SealAndColumns choice, bool scoreBox);

private:
    paperbank::Sheet sheet() const;
    paperbank::SealAndColumns choice() const;
    void showPage(int page);
    void sheetChanged();
    void updateLegends();
    void PriorClick();
    void NextClick();
    void finish();

    paperbank::LayoutSettingsFile m_store;
    paperbank::LayoutSettings m_settings;
    QStackedWidget* m_pages;
    QButtonGroup* m_sheets;
    QButtonGroup* m_choices;
    QHash<int, QRadioButton*> m_choiceButtons;
    QCheckBox* m_scoreBox;
    QRadioButton* m_frontOnly;
    QRadioButton* m_bothSides;
    QLabel* m_sealLegend;
    QLabel* m_sidesLegend;
    QLineEdit* m_organisation;
    QPushButton* m_prior;
    QPushButton* m_next;
};

} // namespace korvo::layout
