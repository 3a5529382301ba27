import { fireEvent, screen, waitFor } from "@testing-library/react";
import { haveSchema, installFakeShell, openLedger, sqlHandlers, type FakeShell } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { NOT_A_READABLE_PDF } from "@/data/importsRead";
import { TOO_MANY_ROWS } from "@/engines/imports/limits";
import { PdfPasswordError } from "@/data/pdfLines";
import { NPS_CSV, NPS_PDF_LINES, NSDL_LINES } from "@/engines/imports/testLines";
import { ImportPage, WRONG_PASSWORD } from "./ImportPage";

const pdf = vi.hoisted(() => ({ lines: vi.fn<(bytes: Uint8Array, password?: string) => Promise<string[]>>() }));
vi.mock("@/data/pdfLines", async (original) => ({ ...(await original<typeof import("@/data/pdfLines")>()), pdfLines: pdf.lines }));

const FD_CSV = [
  "FD No,Deposit Amount,ROI,Value Date,Maturity Date",
  "501,100000,7.1,01/04/2024,01/04/2025",
  "502,50000,25,01/04/2024,01/04/2025",
  "Grand Total,150000,,,",
].join("\n");

const HDFC_LINES = [
  "Fixed Deposit Summary",
  "Name : ASHA RAO",
  "Sr. Account No. Branch Name CCY Principal Maturity Maturity Rate of Deposit",
  "1 50300012345678 PUNE INR 1,00,000.00 1,07,186.00 15 Mar 7.10 15 Mar",
  "2026 2025",
];

const upload = (name: string, text: string) =>
  fireEvent.change(screen.getByLabelText("Statement file"), { target: { files: [new File([text], name)] } });

// Each flow reads a file and talks to a real ledger; a busy machine needs more than the default.
describe.skipIf(!haveSchema)("the import page", () => {
  let db: ReturnType<typeof openLedger>;
  let shell: FakeShell;
  beforeEach(() => {
    db = openLedger();
    db.prepare("INSERT INTO members(name) VALUES ('Asha Rao'), ('Vikram Rao')").run();
    shell = installFakeShell({ ...sqlHandlers(db), sheet_rows: () => [["FD No", "Amount", "ROI", "Opened On", "Maturity Date"], ["9", "1000", "7", "2024-01-01", "2025-01-01"]] });
    pdf.lines.mockReset();
  });
  afterEach(() => {
    shell.remove();
    db.close();
  });

  it("keeps the password form open with the hint after a wrong password, then reads the statement", async () => {
    pdf.lines.mockImplementation(async (_b, password) => {
      if (password !== "ABCDE1234F") throw new PdfPasswordError(!!password);
      return ["Hello"];
    });
    renderPage(<ImportPage />, { path: "/import" });
    upload("cas.pdf", "%PDF");
    const box = await screen.findByLabelText("PDF password");
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.change(box, { target: { value: "wrong" } });
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(await screen.findByText(WRONG_PASSWORD)).toBeInTheDocument();
    expect(screen.getByLabelText("PDF password")).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText("PDF password"), { target: { value: "ABCDE1234F" } });
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(await screen.findByText("This doesn't look like a CAMS, KFintech, NSDL or CDSL consolidated account statement.")).toBeInTheDocument();
    expect(pdf.lines).toHaveBeenLastCalledWith(expect.any(Uint8Array), "ABCDE1234F");
  });

  const readerError = (message: string, name = "InvalidPDFException") => Object.assign(new Error(message), { name });
  it.each([
    ["a text file named .pdf", "hello, I am text", readerError("Invalid PDF structure."), NOT_A_READABLE_PDF],
    ["an empty file", "", readerError("The PDF file is empty, i.e. its size is zero bytes."), NOT_A_READABLE_PDF],
    ["a damaged file", "%PDF-1.7 ...", readerError("Bad FCHECK in flate stream", "FormatError"), NOT_A_READABLE_PDF],
    // A failure of the reader itself is no fault of the file: its own words stay.
    ["a reader that fails to start", "%PDF", new Error("Worker failed to load"), "Worker failed to load"],
  ])("%s says in a person's words what to do", async (_, text, failure, shown) => {
    pdf.lines.mockRejectedValue(failure);
    renderPage(<ImportPage />, { path: "/import" });
    upload("statement.pdf", text);
    expect(await screen.findByText(shown)).toBeInTheDocument();
    expect(screen.queryByText(failure.message, { exact: false, ignore: "script" })).toBe(shown === failure.message ? screen.getByText(shown) : null);
  });

  it("reads an NPS CSV before looking for deposits, and prompts for NPS when asked to", async () => {
    renderPage(<ImportPage />, { path: "/import?for=nps" });
    expect(screen.getByText("Choose or drop your NPS statement")).toBeInTheDocument();
    upload("nps.csv", NPS_CSV);
    expect(await screen.findByText("NPS · Protean · Tier I")).toBeInTheDocument();
    expect(screen.getByText("New: NPS Tier I")).toBeInTheDocument();
  });

  it.each([["list.xlsb"], ["list.ods"], ["list.xlsx"]])("sends %s to the spreadsheet reader, never to the PDF reader", async (name) => {
    renderPage(<ImportPage />, { path: "/import" });
    upload(name, "PK");
    expect(await screen.findByText("Fixed deposits")).toBeInTheDocument();
    expect(shell.called("sheet_rows")).toHaveLength(1);
    expect(pdf.lines).not.toHaveBeenCalled();
  });

  it("reviews a deposit list, leaves out a wrong rate, and imports the rest", async () => {
    renderPage(<ImportPage />, { path: "/import" });
    upload("sbi.csv", FD_CSV);
    expect(await screen.findByText("1 row left out")).toBeInTheDocument();
    expect(screen.getByText(/Row 3, a rate of 25% doesn't look right/)).toBeInTheDocument();
    expect(screen.getByPlaceholderText("e.g. HDFC Bank")).toHaveValue("State Bank of India");
    fireEvent.click(screen.getByRole("button", { name: "Import 1 deposit" }));
    expect(await screen.findByText("Fixed deposits imported")).toBeInTheDocument();
    expect(screen.getByText("1 added.")).toBeInTheDocument();
    expect(db.prepare("SELECT name, member_id FROM assets WHERE type = 'fd'").all()).toEqual([{ name: "State Bank of India FD 501", member_id: 1 }]);
    await waitFor(() => expect(screen.getByText("Previous imports")).toBeInTheDocument());
  });

  it.each([
    ["an HDFC Bank FD summary", HDFC_LINES, "Fixed deposits"],
    ["an NPS statement", NPS_PDF_LINES, "NPS · Protean · Tier I"],
    ["a depository statement", NSDL_LINES, "NSDL / CDSL"],
  ])("recognises %s among PDFs", async (_, lines, badge) => {
    pdf.lines.mockResolvedValue(lines);
    renderPage(<ImportPage />, { path: "/import" });
    upload("statement.pdf", "%PDF");
    expect(await screen.findByText(badge)).toBeInTheDocument();
  });

  it("says what a file that is neither kind needs", async () => {
    renderPage(<ImportPage />, { path: "/import" });
    upload("notes.csv", "a,b\n1,2");
    expect(await screen.findByText(/This file isn't an NPS statement or a list of fixed deposits/)).toBeInTheDocument();
  });

  it.each([
    ["a CSV", "deposits.csv", () => upload("deposits.csv", `${FD_CSV}\n${"503,1000,7,01/04/2024,01/04/2025\n".repeat(50_000)}`)],
    ["a workbook the spreadsheet reader refuses", "deposits.xlsx", () => upload("deposits.xlsx", "PK")],
  ])("refuses %s past 50,000 rows in a sentence, and the picker takes another file", async (_, name, choose) => {
    shell.remove();
    shell = installFakeShell({
      ...sqlHandlers(db),
      sheet_rows: () => {
        throw TOO_MANY_ROWS;
      },
    });
    renderPage(<ImportPage />, { path: "/import" });
    choose();
    expect(await screen.findByText(TOO_MANY_ROWS)).toBeInTheDocument();
    expect(screen.getByText(name)).toBeInTheDocument();
    expect(screen.queryByText("Fixed deposits")).toBeNull();
    expect(screen.getByRole("button", { name: "Choose file" })).toBeEnabled();
    upload("sbi.csv", FD_CSV);
    expect(await screen.findByText("1 row left out")).toBeInTheDocument();
    expect(screen.queryByText(TOO_MANY_ROWS)).toBeNull();
  });

  it("reads the list again under other columns, and imports only what the reading shows", async () => {
    renderPage(<ImportPage />, { path: "/import" });
    upload("sbi.csv", FD_CSV);
    expect(await screen.findByRole("button", { name: "Import 1 deposit" })).toBeEnabled();
    fireEvent.change(screen.getByLabelText("Interest rate"), { target: { value: "" } });
    expect(await screen.findByText("Pick the column for interest rate to read the deposits.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Import 0 deposits" })).toBeDisabled();
    fireEvent.change(screen.getByLabelText("Interest rate"), { target: { value: "2" } });
    expect(await screen.findByText("1 row left out")).toBeInTheDocument();
    fireEvent.click(await screen.findByRole("button", { name: "Import 1 deposit" }));
    expect(await screen.findByText("Fixed deposits imported")).toBeInTheDocument();
    expect(db.prepare("SELECT count(*) AS n FROM assets WHERE type = 'fd'").get()).toEqual({ n: 1 });
  });
});
