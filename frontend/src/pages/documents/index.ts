export { DocumentForm, type DocumentDraft } from "./DocumentForm";
export { useDocumentFlow, draftFromRow, type NewDocumentDefaults } from "./useDocumentFlow";
export { useDocumentActions } from "./useDocumentActions";
