#include <QFileInfo>
#include <memory>

#include "app/main1.h"
#include "app/open_dialog.h"
#include "curves/curve_store.h"
#include "platform/services.h"
#include "platform/whole_file.h"
#include "vehicle/profile_file.h"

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

// What a refused save, export or import begins its message with.
const QString kNotSaved = QStringLiteral("Données non enregistrées : ");
const QString kExportRefused = QStringLiteral("Export refusé : ");
const QString kImportRefused = QStringLiteral("Import refusé : ");

QStringList ListItems(const QListWidget* list, int except = -1)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (i != except) out << list->item(i)->text();
    return out;
}

// Checks the radio button for value and its partner for the opposite.
void SetPair(QRadioButton* yes, QRadioButton* no, bool value)
{
    // In an exclusive pair only checking a button changes anything.
    (value ? yes : no)->setChecked(true);
}

} // namespace

const std::array<TForm1::ProfileEdit, ProfileTextCount + 1>& TForm1::ProfileEdits()
{
    using P = VehicleProfile;
    using F = TForm1;
    static const std::array<ProfileEdit, ProfileTextCount + 1> edits = {{
        {&P::coupleConique, &F::edRcc, false},
        {&P::r1, &F::edR1, false}, {&P::r2, &F::edR2, false}, {&P::r3, &F::edR3, false},
        {&P::r4, &F::edR4, false}, {&P::r5, &F::edR5, false}, {&P::r6, &F::edR6, false},
        {&P::v1, &F::edRv1, false}, {&P::v2, &F::edRv2, false}, {&P::v3, &F::edRv3, false},
        {&P::v4, &F::edRv4, false}, {&P::v5, &F::edRv5, false}, {&P::v6, &F::edRv6, false},
        {&P::jante, &F::edJante, false}, {&P::aspect, &F::edAspect, false}, {&P::largeur, &F::edLargeur, false},
        {&P::pt, &F::edPT, false}, {&P::inertieR, &F::edInertieR, false}, {&P::inertieT, &F::edInertieT, false},
        {&P::scx, &F::edSCX, false}, {&P::altitude, &F::edAltitude, false}, {&P::temperature, &F::edTemp, false},
        {&P::humidite, &F::edHumidite, false}, {&P::masse, &F::edMasse, false}, {&P::masseEqpt, &F::edSMasse, false},
        {&P::cylindree, &F::edCyl, false}, {&P::cylindree, &F::edRTcyl, true},
        {&P::nbCyl, &F::edNbCyl, false}, {&P::maxRich, &F::edRTsto, false}, {&P::rhoDiesel, &F::edRTrhoD, false},
        {&P::rhoEss, &F::edRTrhoE, false}, {&P::txRempl, &F::edRTrempl, false}, {&P::molD, &F::edRTmolD, false},
        {&P::molE, &F::edRTmolE, false},
    }};
    return edits;
}

VehicleProfile TForm1::ProfileFromEdits() const
{
    VehicleProfile p;
    for (const ProfileEdit& e : ProfileEdits())
        if (!e.loadOnly) p.*e.text = (this->*e.edit)->text();
    p.diesel = rbRTdiesel->isChecked();
    p.maf = rbRTMAF->isChecked();
    p.clv = rbRTCLV->isChecked();
    return p;
}

void TForm1::ShowProfile(const VehicleProfile& profile)
{
    // In save order: the tyre fields, read after the gear speeds, recompute them
    // from the ratios when the tyre size changes.
    for (const ProfileEdit& e : ProfileEdits()) (this->*e.edit)->setText(profile.*e.text);
    SetPair(rbRTdiesel, rbRTess, profile.diesel);
    SetPair(rbRTMAF, rbRTnoMAF, profile.maf);
    SetPair(rbRTCLV, rbRTATP, profile.clv);
}

QString TForm1::ProfileFieldCaption(const QLineEdit* edit) const
{
    // Hidden fields: only an imported file can bring them a value.
    if (edit == edRTmolD) return QStringLiteral("Masse molaire du gazole (g/mol, non affichée)");
    if (edit == edRTmolE) return QStringLiteral("Masse molaire de l'essence (g/mol, non affichée)");
    QString caption = edit->accessibleName();
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    caption = caption.trimmed();
    // A gear's ratio and its speed share the gear's name; their group tells them apart.
    const QWidget* group = edit->parentWidget();
    if ((group == GroupBox1 && edit != edRcc) || group == GroupBox2)
        caption = static_cast<const QGroupBox*>(group)->title() + QStringLiteral(" / ") + caption;
    return caption;
}

QString TForm1::ProfileProblem(const VehicleProfile& profile, bool lengthOnly) const
{
    for (const ProfileEdit& e : ProfileEdits()) {
        if (e.loadOnly) continue;
        const QLineEdit* edit = this->*e.edit;
        const QString& text = profile.*e.text;
        if (lengthOnly && text.size() <= edit->maxLength()) continue;
        // The caption is made only for the field that is refused.
        if (ProfileTextFault(text, edit->maxLength()).isEmpty()) continue;
        return ProfileTextProblem(ProfileFieldCaption(edit), text, edit->maxLength());
    }
    return QString();
}

QString TForm1::NameLengthProblem(const QString& name) const
{
    if (name.size() <= edVehName->maxLength()) return QString();
    return ProfileTextProblem(ProfileFieldCaption(edVehName), name, edVehName->maxLength());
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
    const QString refused = isExport ? kExportRefused : isImport ? kImportRefused : kNotSaved;

    if (name.isEmpty()) {
        vcl::ShowMessage(QStringLiteral("Données non enregistrées, veuillez spécifier un nom de véhicule."));
        return false;
    }
    // A name or a field the profile file could not give back, or an export
    // file name that would leave the program's folder, is refused before
    // anything changes.
    QString problem = VehicleNameProblem(name);
    if (problem.isEmpty() && isExport) problem = ExportNameProblem(name);
    // A vehicle named after the vehicle file would be exported into it.
    if (problem.isEmpty() && isExport &&
        QFileInfo(vcl::SaveTargetPath(ProfileExportFileName(name))).absoluteFilePath() ==
            QFileInfo(vcl::SaveTargetPath(VehicleFileName())).absoluteFilePath())
        problem = kExportRefused + QStringLiteral("le fichier exporté ") + ProfileExportFileName(name) +
                  QStringLiteral(" serait le fichier des véhicules lui-même. Exportez-le sous un autre nom.");
    const VehicleProfile profile = ProfileFromEdits();
    if (problem.isEmpty()) {
        problem = ProfileProblem(profile, false);
        if (!problem.isEmpty()) problem = refused + problem + QLatin1Char('.');
    }
    if (!problem.isEmpty()) {
        vcl::ShowMessage(problem);
        return false;
    }
    // A name another vehicle has but for letter case would be written into
    // that vehicle (the file's names ignore case), or give it a second name.
    const auto caseTwin = [&](const vcl::TIniFile& vehicles) {
        return CaseTwin(name, VehicleNamesInFile(vehicles), ListItems(lbVeh));
    };
    QString twin;
    if (isExport) {
        const vcl::TIniFile vehicles(VehicleFileName());
        twin = caseTwin(vehicles);
        if (twin.isEmpty()) CurveStore.CarryStoredCurve(ReadStoredCurve(vehicles, name));
    }
    if (twin.isEmpty()) {
        // The whole save lands in one write, or nothing does.
        vcl::TIniFile ini(isExport ? ProfileExportFileName(name) : VehicleFileName(), vcl::TIniFile::ForUpdate);
        if (!isExport) twin = caseTwin(ini);
        if (twin.isEmpty()) {
            if (isExport) ini.WriteString(QStringLiteral("export"), QStringLiteral("nom"), name);
            else ini.WriteString(QStringLiteral("liste"), name, name);
            WriteVehicleProfile(ini, name, profile);
            if (isExport || isImport)
                if (const std::optional<StoredCurve> curve = CurveStore.CarriedStoredCurve()) WriteStoredCurve(ini, name, *curve);
            ini.UpdateFile();
        }
    }
    // Told once the file's lock is given back: another copy may save while the message waits.
    if (!twin.isEmpty()) {
        vcl::ShowMessage(refused + CaseTwinProblem(twin) + QLatin1Char('.'));
        return false;
    }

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
    vcl::TIniFile ini(VehicleFileName(), vcl::TIniFile::ForUpdate);
    ini.DeleteKey(QStringLiteral("liste"), item);
    // The section the name reads, unless it is spelt otherwise and another
    // listed name reads it too: that vehicle keeps its profile.
    const QString section = ini.SectionName(item);
    bool shared = false;
    if (section != item) {
        const QStringList others = ini.ReadSection(QStringLiteral("liste")) + ListItems(lbVeh, lbVeh->currentRow());
        for (const QString& other : others) shared = shared || other.compare(section, Qt::CaseInsensitive) == 0;
    }
    if (!shared) ini.EraseSection(item);
    ini.UpdateFile();
    delete lbVeh->takeItem(lbVeh->currentRow());
    // Nothing stays selected, so a second click cannot delete a neighbour.
    lbVeh->setCurrentRow(-1);
}

void TForm1::lbVehClick(QObject* Sender)
{
    const bool isImport = Sender == Button23;
    std::unique_ptr<vcl::TIniFile> ini;
    QString name;
    VehicleProfile profile = ProfileFromEdits();
    if (isImport) {
        OpenDialog1().fileName = QStringLiteral("*.ini");
        const QString path = ExecuteOpenDialog1();
        if (path.isEmpty()) return;
        ini = std::make_unique<vcl::TIniFile>(path);
        name = ini->ReadString(QStringLiteral("export"), QStringLiteral("nom"), kErrorImport);
        if (name != kErrorImport) {
            // Everything is checked before the window or the curves change: an
            // import that cannot land whole changes nothing.
            QString problem = VehicleNameProblem(name);
            if (problem.isEmpty()) {
                problem = NameLengthProblem(name);
                if (!problem.isEmpty()) problem = kImportRefused + problem + QLatin1Char('.');
            }
            if (problem.isEmpty() && !ini->SectionExists(name))
                problem = kImportRefused + QStringLiteral("le fichier ") + path + QStringLiteral(" ne contient pas la section [") +
                          name + QStringLiteral("] du véhicule qu'il nomme.");
            if (problem.isEmpty()) {
                const QString twin = CaseTwin(name, VehicleNamesInFile(vcl::TIniFile(VehicleFileName())), ListItems(lbVeh));
                if (!twin.isEmpty()) problem = kImportRefused + CaseTwinProblem(twin) + QLatin1Char('.');
            }
            // A key the file lacks takes what a new window shows, never what
            // the vehicle shown now has: two vehicles are never merged.
            profile = profileAtStart_;
            ReadVehicleProfile(*ini, name, profile);
            if (problem.isEmpty()) {
                problem = ProfileProblem(profile, false);
                if (!problem.isEmpty()) problem = kImportRefused + problem + QLatin1Char('.');
            }
            if (!problem.isEmpty()) {
                vcl::ShowMessage(problem);
                return;
            }
        } else {
            ReadVehicleProfile(*ini, name, profile);
        }
        edVehName->setText(name);
        CurveStore.CarryStoredCurve(ReadStoredCurve(*ini, edVehName->text()));
    } else {
        ini = std::make_unique<vcl::TIniFile>(VehicleFileName());
        name = SelectedVehicle(lbVeh);
        ReadVehicleProfile(*ini, name, profile);
        // A text longer than its edit would be cut there, then saved cut.
        QString problem = NameLengthProblem(name);
        if (problem.isEmpty()) problem = ProfileProblem(profile, true);
        if (!problem.isEmpty()) {
            vcl::ShowMessage(QStringLiteral("Chargement refusé : ") + problem + QLatin1Char('.'));
            return;
        }
        edVehName->setText(name);
    }
    ShowProfile(profile);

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
    if (CurveStore.CurveCount() <= 0) {
        vcl::ShowMessage(QStringLiteral("Aucune courbe à lier au véhicule."));
        return;
    }
    if (!vcl::AskYesNo(QStringLiteral("Lier la courbe au véhicule ?"))) {
        Memo4->setVisible(true);
        Memo4->Clear();
        Memo4->Add(QStringLiteral("Double-cliquer pour masquer"));
        const StoredCurve last = CurveStore.LastStoredCurve();
        for (int i = 0; i < std::min(last.coeffCount, CurveCoeffRows); ++i) Memo4->Add(vcl::FloatToStr(last.coefficients[i]));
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
    QString twin;
    {
        vcl::TIniFile ini(VehicleFileName(), vcl::TIniFile::ForUpdate);
        // Linked under another spelling, the curve would go to another vehicle.
        twin = CaseTwin(name, VehicleNamesInFile(ini), ListItems(lbVeh));
        if (twin.isEmpty()) {
            WriteStoredCurve(ini, name, CurveStore.LastStoredCurve());
            ini.UpdateFile();
        }
    }
    // Told once the file's lock is given back.
    if (!twin.isEmpty()) vcl::ShowMessage(QStringLiteral("Courbe non liée : ") + CaseTwinProblem(twin) + QLatin1Char('.'));
}
