// Every text that a user of the programs reads, in one place so that the Japanese reads
// as a whole and can be checked character for character.
#pragma once

namespace stamp::texts {

// Window captions are the programs' own names (each program's from its stamp_program call); a
// message box without a title of its own shows the same name. Ombrast's window table names it.
inline constexpr char16_t kOmbrast[] = u"Ombrast";

inline constexpr char16_t kDropHere[] = u"ここにドラッグ";
inline constexpr char16_t kSettingsButton[] = u"設定";
inline constexpr char16_t kSettingsCaption[] = u"設定";
inline constexpr char16_t kChoosePattern[] = u"日付の表示方法を選びます";
inline constexpr char16_t kSave[] = u"保存";

// The date patterns the settings window offers, in the order of its list.
inline constexpr char16_t kPattern1[] = u"yyyy年mm月dd日hh時nn分ss秒";
inline constexpr char16_t kPattern2[] = u"yyyy／mm／dd_hh：nn：ss";
inline constexpr char16_t kPattern3[] = u"yyyymmddhhnnss";
inline constexpr char16_t kPattern4[] = u"yyyy-mm-dd-hh-nn-ss";

inline constexpr char16_t kSettingsMissing[] =
    u"設定ファイルがありません。設定を右下にある設定ボタンを押し、設定を行ってください。";
inline constexpr char16_t kSettingsForbidden[] =
    u"設定ファイルの日付の表示方法に、ファイル名に使えない文字があります。"
    u"設定を右下にある設定ボタンを押し、設定をやり直してください。";
inline constexpr char16_t kSaveFailed[] = u"設定ファイルを保存できませんでした。";
inline constexpr char16_t kNoDate[] = u"日付がありません";
// The reason given for a new name that Windows would take for a device.
inline constexpr char16_t kDeviceName[] =
    u"新しい名前が Windows の装置名 (CON、PRN、AUX、NUL、COM1、LPT1 など) になるため、使えません。";

// The reason given for an item a take-back or a put-back leaves because another item stands at
// its name now.
inline constexpr char16_t kReplacedBeforeTakeBack[] =
    u"名前の変更のあとで別の項目に置き換えられたため、元に戻しませんでした。";
inline constexpr char16_t kReplacedBeforePutBack[] =
    u"元に戻したあとで別の項目に置き換えられたため、やり直しませんでした。";
// A settings file far larger than a pattern.
inline constexpr char16_t kSettingsTooLarge[] =
    u"設定ファイルが大きすぎるため、読み込めません。設定を右下にある設定ボタンを押し、"
    u"設定をやり直してください。";

// The report at the end of a batch: a heading over every path left unchanged with its reason.
// As a message box (a single path) each is one line; a path holds no ":" after its drive, so the
// first ": " of a line ends the path. As a window, a list of two columns, a copy button and OK.
inline constexpr char16_t kRenameFailed[] = u"次の項目の名前を変更できませんでした。";
// The headings of a take-back's report and of a put-back's.
inline constexpr char16_t kTakeBackFailed[] = u"次の項目は元に戻せませんでした。";
inline constexpr char16_t kPutBackFailed[] = u"次の項目はやり直せませんでした。";
inline constexpr char16_t kReasonSeparator[] = u": ";
inline constexpr char16_t kReportItemColumn[] = u"項目";
inline constexpr char16_t kReportReasonColumn[] = u"理由";
inline constexpr char16_t kReportCopy[] = u"コピー";
inline constexpr char16_t kReportOk[] = u"OK";
// The reason given for an empty or blank argument of a command line.
inline constexpr char16_t kNoPath[] = u"空の引数で、ファイルやフォルダを指していません。";
// The reason given for a dropped or pasted path that is not a full path: it would be taken from
// the program's current folder, which the user did not choose.
inline constexpr char16_t kNotFullPath[] =
    u"フルパスではないため、どのファイルやフォルダを指すのか決められません。";
// The reason given for the program's own exe, its settings file and the folders that hold them.
inline constexpr char16_t kOwnFile[] = u"このプログラム自身のファイルは変更しません。";
// The files stamped with their modification time because they hold no capture time, listed
// under their own heading after the paths left unchanged.
inline constexpr char16_t kFellBack[] = u"次の項目は撮影日時がないため、更新日時を入れました。";
// Each such file's reason says what was stamped instead: 「更新日時 (2003／03／14 16：42：08)」.
inline constexpr char16_t kFellBackReasonBefore[] = u"更新日時 (";
inline constexpr char16_t kFellBackReasonPattern[] = u"yyyy／mm／dd hh：nn：ss";
inline constexpr char16_t kFellBackReasonAfter[] = u")";
// A section of two rows or more carries its count after its heading:
// 「次の項目の名前を変更できませんでした。(300 件)」.
inline constexpr char16_t kSectionCountBefore[] = u"(";
inline constexpr char16_t kSectionCountAfter[] = u" 件)";
// The sidecars beside a renamed photo that the batch was not given, so kept their names (the pair
// is parted until the user gives them too), under their own heading after those.
inline constexpr char16_t kSidecarsNotGiven[] =
    u"次の付属ファイルは写真と一緒に渡されなかったため、名前を変えていません。";
// A long batch shows how far it is inside the frame: "123 / 5,000 件".
inline constexpr char16_t kProgressOf[] = u" / ";
inline constexpr char16_t kProgressUnit[] = u" 件";

// The line inside the frame that tells the last batch's result until the next one starts, one
// sentence a fact: 「3 件の名前を変更しました。元に戻す: Ctrl+Z」,
// 「2 件を変更できませんでした (一覧を表示しました)」, 「3 件を元に戻しました。やり直し: Ctrl+Y」,
// 「中止しました。3 件の名前を変更しました。19,997 件は変更せずに残しました。元に戻す: Ctrl+Z」.
inline constexpr char16_t kResultSeparator[] = u"。";
inline constexpr char16_t kResultStopped[] = u"中止しました";
inline constexpr char16_t kResultRenamed[] = u" 件の名前を変更しました";
inline constexpr char16_t kResultNotRenamed[] = u" 件を変更できませんでした";
inline constexpr char16_t kResultTakenBack[] = u" 件を元に戻しました";
inline constexpr char16_t kResultNotTakenBack[] = u" 件を元に戻せませんでした";
inline constexpr char16_t kResultPutBack[] = u" 件をやり直しました";
inline constexpr char16_t kResultNotPutBack[] = u" 件をやり直せませんでした";
inline constexpr char16_t kResultListed[] = u" (一覧を表示しました)";
inline constexpr char16_t kResultLeft[] = u" 件は変更せずに残しました";
inline constexpr char16_t kResultNothing[] = u"名前を変更した項目はありません";
inline constexpr char16_t kResultUndoKey[] = u"元に戻す: Ctrl+Z";
inline constexpr char16_t kResultRedoKey[] = u"やり直し: Ctrl+Y";
// Under the settings window's list, what the selected pattern gives a file named report.txt on
// 14 March 2003 at 16:42:08: 「例: report[2003／03／14_16：42：08].txt」.
inline constexpr char16_t kExampleBefore[] = u"例: ";
inline constexpr char16_t kExampleName[] = u"report.txt";

// The window was closed while a batch ran: the paths it had not reached yet are left as they are.
inline constexpr char16_t kLeftByCloseBefore[] = u"ウィンドウが閉じられたため、";
inline constexpr char16_t kLeftByCloseAfter[] = u" 件の項目は変更せずに残しました。";
// Why the end of the Windows session waits: "名前を変更しています (1,171 / 2,000 件)".
inline constexpr char16_t kRenamingBefore[] = u"名前を変更しています (";
inline constexpr char16_t kRenamingAfter[] = u")";
inline constexpr char16_t kErrorCode[] = u"エラー コード ";

// The main window's own items in its window menu, above 閉じる; each access key is one the
// window menu does not use already (R, M, S, N, X and C are its own), and each key after the tab.
// The take-back and the put-back name what they would turn: 「元に戻す: 名前の変更 3 件(&U)」, or
// on a retry 「元に戻す: 戻せなかった 1 件(&U)」.
inline constexpr char16_t kMenuUndo[] = u"元に戻す";
inline constexpr char16_t kMenuRedo[] = u"やり直し";
inline constexpr char16_t kMenuRenamesBefore[] = u": 名前の変更 ";
inline constexpr char16_t kMenuUndoRetryBefore[] = u": 戻せなかった ";
inline constexpr char16_t kMenuRedoRetryBefore[] = u": やり直せなかった ";
inline constexpr char16_t kMenuCountAfter[] = u" 件";
inline constexpr char16_t kMenuUndoKey[] = u"(&U)\tCtrl+Z";
inline constexpr char16_t kMenuRedoKey[] = u"(&Y)\tCtrl+Y";
inline constexpr char16_t kMenuPaste[] = u"貼り付け(&P)\tCtrl+V";
inline constexpr char16_t kMenuSendTo[] = u"「送る」に追加(&T)";
// Shown while a batch runs or waits: it stops after the path in hand and drops what waits.
inline constexpr char16_t kMenuStop[] = u"中止(&S)\tEsc";

// Each program's description in the Japanese block of its version resource, which Explorer's
// properties show a Japanese user. The build takes each line by its name, kDescription and the
// program's (cmake/windows.cmake), so each stays on one line.
inline constexpr char16_t kDescriptionDovrel[] = u"名前に最終更新日時を入れます";
inline constexpr char16_t kDescriptionKestrin[] = u"名前に現在の日時を入れます";
inline constexpr char16_t kDescriptionOmbrast[] = u"名前から日時を取り除きます";
inline constexpr char16_t kDescriptionFotrel[] = u"名前に写真や動画の撮影日時を入れます";
// The Send To shortcut could not be made, removed or pointed here; the system's reason follows.
inline constexpr char16_t kSendToFailed[] = u"「送る」のショートカットを変更できませんでした。";

}  // namespace stamp::texts
