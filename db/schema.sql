SET client_min_messages = warning;
\ir schema/01_core.sql
\ir schema/02_registers.sql
\ir schema/03_settings.sql
\ir schema/04_purchase.sql
\ir schema/05_packaging.sql
\ir schema/06_pallets.sql
\ir schema/07_vat_books.sql
\ir schema/08_processing.sql
\ir schema/09_book.sql
\ir schema/10_other.sql
\ir schema/11_integrity.sql
\ir schema/12_allocations.sql
\ir schema/13_performance.sql
\ir schema/14_line_keys.sql
\ir schema/15_reports.sql
\ir schema/20_rights.sql
