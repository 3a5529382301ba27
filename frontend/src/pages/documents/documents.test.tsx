import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { haveSchema, withLedger } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { Button } from "@/ui";
import type { DocumentRow } from "@/data/records";
import { useDocumentActions } from "./useDocumentActions";
import { useDocumentFlow } from "./useDocumentFlow";

const STORED = { blob_id: "0b5c3e1a-0000-4000-8000-000000000001", file_name: "Term policy.2024.pdf", size: 900_000, mime: "application/pdf" };

function Harness({ doc }: { doc?: DocumentRow }) {
  const flow = useDocumentFlow();
  const actions = useDocumentActions();
  return (
    <>
      <Button onClick={() => void flow.add({ category: "Insurance" })}>Pick</Button>
      {doc && <Button onClick={() => void actions.remove(doc)}>Remove</Button>}
      {doc && <Button onClick={() => void actions.open(doc)}>Open</Button>}
      {flow.form}
    </>
  );
}

describe.runIf(haveSchema)("the store-then-form document flow", () => {
  const ledger = withLedger();

  function setup() {
    ledger.shell.handlers["plugin:dialog|open"] = () => "/home/me/Term policy.2024.pdf";
    ledger.shell.handlers.doc_store = () => STORED;
    ledger.shell.handlers.doc_delete = () => null;
    return userEvent.setup();
  }

  test("the form is titled from the file name and takes the page's category; leaving the page gives the file up", async () => {
    const user = setup();
    const { unmount } = renderPage(<Harness />);
    await user.click(screen.getByRole("button", { name: "Pick" }));
    expect(await screen.findByRole("dialog", { name: "Add document" })).toBeInTheDocument();
    expect(screen.getByLabelText("Title")).toHaveValue("Term policy.2024");
    expect(screen.getByLabelText("Category")).toHaveValue("Insurance");
    expect(screen.getByLabelText("File")).toHaveValue("Term policy.2024.pdf");
    expect(ledger.shell.called("plugin:dialog|open")[0]).toEqual({
      options: { multiple: false, title: "Choose a document to encrypt" },
    });
    unmount();
    await waitFor(() => expect(ledger.shell.called("doc_delete")).toEqual([{ blobId: STORED.blob_id }]));
  });

  test.each([
    ["the Cancel button", async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Cancel" }))],
    ["Escape", async (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
    ["the close button", async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Close" }))],
  ])("leaving by %s removes the stored file and writes no row", async (_how, leave) => {
    const user = setup();
    renderPage(<Harness />);
    await user.click(screen.getByRole("button", { name: "Pick" }));
    await screen.findByRole("dialog", { name: "Add document" });
    await leave(user);
    await waitFor(() => expect(ledger.shell.called("doc_delete")).toEqual([{ blobId: STORED.blob_id }]));
    expect(ledger.db.prepare("SELECT count(*) AS n FROM documents").get()).toEqual({ n: 0 });
  });

  test("saving keeps the file and records it; an empty title saves nothing", async () => {
    const user = setup();
    renderPage(<Harness />);
    await user.click(screen.getByRole("button", { name: "Pick" }));
    const title = await screen.findByLabelText("Title");
    await user.clear(title);
    await user.click(screen.getByRole("button", { name: "Add document" }));
    expect(await screen.findByText("Enter a title")).toBeInTheDocument();
    await user.type(title, "  LIC term plan ");
    await user.click(screen.getByRole("button", { name: "Add document" }));
    expect(await screen.findByText("Document encrypted and saved")).toBeInTheDocument();
    await new Promise((r) => setTimeout(r, 5));
    expect(ledger.shell.called("doc_delete")).toEqual([]);
    expect(ledger.db.prepare("SELECT title, category, file_name, size, blob_id, mime, member_id FROM documents").all()).toEqual([
      { title: "LIC term plan", category: "Insurance", file_name: STORED.file_name, size: 900000, blob_id: STORED.blob_id, mime: "application/pdf", member_id: null },
    ]);
  });

  test("a store refusal is toasted and opens no form", async () => {
    const user = setup();
    ledger.shell.handlers.doc_store = () => {
      throw "Files over 100 MB aren't supported";
    };
    renderPage(<Harness />);
    await user.click(screen.getByRole("button", { name: "Pick" }));
    expect(await screen.findByText("Files over 100 MB aren't supported")).toBeInTheDocument();
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  test("deleting removes the row before the encrypted file", async () => {
    const user = setup();
    const id = Number(
      ledger.db
        .prepare("INSERT INTO documents(category, title, file_name, size, blob_id) VALUES ('Tax','ITR 2024','itr.pdf',10,?)")
        .run(STORED.blob_id).lastInsertRowid,
    );
    const doc = { id, title: "ITR 2024", file_name: "itr.pdf", blob_id: STORED.blob_id } as DocumentRow;
    renderPage(<Harness doc={doc} />);
    await user.click(screen.getByRole("button", { name: "Remove" }));
    expect(await screen.findByRole("dialog", { name: "Delete ITR 2024?" })).toHaveTextContent("The encrypted file is removed from this device.");
    await user.click(screen.getByRole("button", { name: "Delete" }));
    expect(await screen.findByText("ITR 2024 deleted")).toBeInTheDocument();
    const order = ledger.shell.calls.map((c) => c.cmd).filter((c) => c === "db_execute" || c === "doc_delete");
    expect(order.slice(0, 2)).toEqual(["db_execute", "doc_delete"]);
    expect(ledger.db.prepare("SELECT count(*) AS n FROM documents").get()).toEqual({ n: 0 });
  });

  test("when the row cannot be deleted the file stays", async () => {
    const user = setup();
    const doc = { id: 1, title: "Will", file_name: "will.pdf", blob_id: STORED.blob_id } as DocumentRow;
    ledger.shell.handlers.db_execute = () => {
      throw "database is locked";
    };
    renderPage(<Harness doc={doc} />);
    await user.click(screen.getByRole("button", { name: "Remove" }));
    await user.click(await screen.findByRole("button", { name: "Delete" }));
    expect(await screen.findByText("The ledger is busy with other work. Try again in a moment.")).toBeInTheDocument();
    expect(ledger.shell.called("doc_delete")).toEqual([]);
  });
});

describe("opening a stored document", () => {
  const ledger = withLedger();
  const doc = { id: 1, title: "Term policy 2024", file_name: "Term policy.2024.pdf", blob_id: STORED.blob_id } as DocumentRow;

  test.each([
    ["its file is gone", "No such file or directory (os error 2)", "Term policy 2024: its encrypted file is missing from this device. Restore it from a backup, or delete this entry.", "The file wasn't found."],
    ["the vault is locked", "locked", "locked", null],
  ])("when %s, the toast says so", async (_, failure, text, detail) => {
    ledger.shell.handlers.doc_open = () => {
      throw failure;
    };
    const user = userEvent.setup();
    renderPage(<Harness doc={doc} />);
    await user.click(screen.getByRole("button", { name: "Open" }));
    const alert = await screen.findByRole("alert");
    expect(alert.firstChild?.textContent).toBe(text);
    expect(alert.querySelector("details")?.textContent ?? null).toBe(detail && `Details${detail}`);
  });
});
