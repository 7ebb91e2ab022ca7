#include <memory>

#include "app/main1.h"
#include "app/open_dialog.h"
#include "curves/curve_store.h"
#include "platform/services.h"
#include "vehicle/profile_file.h"
#include "curves/curve_data.h"

namespace {

const QString kErrorImport = QStringLiteral("Erreur import");

// The list box's index error for a lookup with nothing selected. The current
// row alone is not enough: a Ctrl-click deselects the line but keeps it current.
QString SelectedVehicle(const QListWidget* list)
{
    int row = list->currentRow();
    if (row >= list->count() || (row >= 0 && !list->item(row)->isSelected())) row = -1;
    if (row < 0) throw vcl::Exception(QStringLiteral("Indice de liste hors limites (%1)").arg(row));
    return list->item(row)->text();
}

// Checks the radio button for value and its partner for the opposite.
void SetPair(QRadioButton* yes, QRadioButton* no, bool value)
{
    // In an exclusive pair only checking a button changes anything.
    (value ? yes : no)->setChecked(true);
}

} // namespace

QList<QLineEdit*> TForm1::ProfileTextEdits() const
{
    return {edRcc,     edR1,       edR2,       edR3,       edR4,      edR5,      edR6,     edRv1,     edRv2,
            edRv3,     edRv4,      edRv5,      edRv6,      edJante,   edAspect,  edLargeur, edPT,     edInertieR,
            edInertieT, edSCX,     edAltitude, edTemp,     edHumidite, edMasse,  edSMasse, edCyl,     edNbCyl,
            edRTsto,   edRTrhoD,   edRTrhoE,   edRTrempl,  edRTmolD,  edRTmolE};
}

void TForm1::TransferProfileField(vcl::TIniFile& ini, QLineEdit* edit, const QString& key, bool write)
{
    const QString section = edVehName->text();
    if (write) ini.WriteString(section, key, edit->text());
    else edit->setText(ini.ReadString(section, key, edit->text()));
}

void TForm1::btWmodifsClick(QObject* Sender) { SaveProfile(Sender); }

bool TForm1::SaveProfile(QObject* Sender)
{
    const bool isExport = Sender == Button22;
    const bool isImport = Sender == lbVeh;
    const QString name = edVehName->text();

    if (name.isEmpty()) {
        vcl::ShowMessage(QStringLiteral("Données non enregistrées, veuillez spécifier un nom de véhicule."));
        return false;
    }
    // A name the profile file could not give back, or an export file name that
    // would leave the program's folder, is refused before anything changes.
    QString problem = VehicleNameProblem(name);
    if (problem.isEmpty() && isExport) problem = ExportNameProblem(name);
    if (!problem.isEmpty()) {
        vcl::ShowMessage(problem);
        return false;
    }

    if (isExport) {
        const vcl::TIniFile vehicles(VehicleFileName());
        ReadStoredCurve(vehicles, name, CurveStore);
    }

    vcl::TIniFile ini(isExport ? ProfileExportFileName(name) : VehicleFileName());
    if (isExport) ini.WriteString(QStringLiteral("export"), QStringLiteral("nom"), name);
    else ini.WriteString(QStringLiteral("liste"), name, name);

    const QStringList keys = ProfileTextKeys();
    const QList<QLineEdit*> edits = ProfileTextEdits();
    for (int i = 0; i < keys.size(); ++i) TransferProfileField(ini, edits[i], keys[i], true);
    ini.WriteBool(name, QLatin1String(ProfileDieselKey), rbRTdiesel->isChecked());
    ini.WriteBool(name, QLatin1String(ProfileMafKey), rbRTMAF->isChecked());
    ini.WriteBool(name, QLatin1String(ProfileClvKey), rbRTCLV->isChecked());

    if ((isExport || isImport) && CurveStore.CoeffCount != -1) WriteStoredCurve(ini, name, CurveStore);

    bool listed = false;
    for (int i = 0; i < lbVeh->count() && !listed; ++i) listed = lbVeh->item(i)->text() == name;
    if (!listed) vcl::AddSorted(lbVeh, name);
    return true;
}

void TForm1::Button22Click(QObject*)
{
    if (edVehName->text().isEmpty()) return;
    if (SaveProfile(Button22)) vcl::ShowMessage(QStringLiteral("Exporté avec succès"));
}

void TForm1::Button7Click(QObject*)
{
    if (!vcl::AskYesNo(QStringLiteral("Confirmer la suppression du véhicule ?"))) return;
    const QString item = SelectedVehicle(lbVeh);
    vcl::TIniFile ini(VehicleFileName());
    ini.DeleteKey(QStringLiteral("liste"), item);
    ini.EraseSection(item);
    delete lbVeh->takeItem(lbVeh->currentRow());
    // Nothing stays selected, so a second click cannot delete a neighbour.
    lbVeh->setCurrentRow(-1);
}

void TForm1::lbVehClick(QObject* Sender)
{
    const bool isImport = Sender == Button23;
    std::unique_ptr<vcl::TIniFile> ini;
    if (isImport) {
        OpenDialog1().fileName = QStringLiteral("*.ini");
        const QString path = ExecuteOpenDialog1();
        if (path.isEmpty()) return;
        ini = std::make_unique<vcl::TIniFile>(path);
        edVehName->setText(ini->ReadString(QStringLiteral("export"), QStringLiteral("nom"), kErrorImport));
        ReadStoredCurve(*ini, edVehName->text(), CurveStore);
    } else {
        ini = std::make_unique<vcl::TIniFile>(VehicleFileName());
        edVehName->setText(SelectedVehicle(lbVeh));
    }

    const QStringList keys = ProfileTextKeys();
    const QList<QLineEdit*> edits = ProfileTextEdits();
    for (int i = 0; i < keys.size(); ++i) {
        TransferProfileField(*ini, edits[i], keys[i], false);
        // The displacement is read into both of its edits.
        if (edits[i] == edCyl) TransferProfileField(*ini, edRTcyl, keys[i], false);
    }

    const QString name = edVehName->text();
    SetPair(rbRTdiesel, rbRTess, ini->ReadBool(name, QLatin1String(ProfileDieselKey), true));
    SetPair(rbRTMAF, rbRTnoMAF, ini->ReadBool(name, QLatin1String(ProfileMafKey), true));
    SetPair(rbRTCLV, rbRTATP, ini->ReadBool(name, QLatin1String(ProfileClvKey), true));

    if (isImport && name != kErrorImport) btWmodifsClick(lbVeh);
    ini.reset();

    ComputeRoadLoadConstants();
    ShowRoadLoadConstants();
}

void TForm1::btVehSelecClick(QObject*)
{
    Button21->setEnabled(false);
    StatusBar->SetPanelText(0, QStringLiteral("Véhicule sélectionné : ") + edVehName->text());
    ComputeRoadLoadConstants();
    Button2Click(nullptr);
    vcl::SetTabVisible(pagectrl, tsK, true);
    vcl::SetTabVisible(PageControl1, tsPuissance, true);
    vcl::SetTabVisible(PageControl1, TabSheet3, true);
    vcl::SetTabVisible(PageControl1, TabSheet9, true);
    if (CheckBox2->isChecked()) btGraphCClick(btVehSelec);
}

void TForm1::Button21Click(QObject*)
{
    const QString name = edVehName->text();
    if (CurveStore.CurveCount <= 0) {
        vcl::ShowMessage(QStringLiteral("Aucune courbe à lier au véhicule."));
        return;
    }
    if (!vcl::AskYesNo(QStringLiteral("Lier la courbe au véhicule ?"))) {
        Memo4->setVisible(true);
        Memo4->Clear();
        Memo4->Add(QStringLiteral("Double-cliquer pour masquer"));
        const int column = StoredCurveColumn(CurveStore);
        for (int i = 0; i < std::min(CurveCoeffCountOf(CurveStore, column), CurveCoeffRows); ++i)
            Memo4->Add(vcl::FloatToStr(CurveStore.CurveCoefficients[i][column]));
        return;
    }
    if (name.isEmpty()) {
        vcl::ShowMessage(QStringLiteral("Données non enregistrées, veuillez spécifier un nom de véhicule."));
        return;
    }
    const QString problem = VehicleNameProblem(name);
    if (!problem.isEmpty()) {
        vcl::ShowMessage(problem);
        return;
    }
    vcl::TIniFile ini(VehicleFileName());
    WriteStoredCurve(ini, name, CurveStore);
}
