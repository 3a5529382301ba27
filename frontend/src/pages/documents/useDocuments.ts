import { useQuery } from "@tanstack/react-query";
import { listDocuments } from "@/data/records";

/** Every document row, by category then title. */
export const useDocuments = () => useQuery({ queryKey: ["documents"], queryFn: listDocuments });
